/*
 * Checks the small command language that drives the Ui from a text: first the parser alone, then
 * whole scripts played against a tiny menu. Parsing turns each command line into a kind with its
 * argument, numbers, key or text, or gives an error naming the line. The runner then works through
 * the commands as the scheduler's frames pass, holding at each wait until it is met or runs out of
 * time. Screenshots and quitting go through hooks, so the tests can record them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/script.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace chess::ui {
namespace {

TEST(ScriptParseTest, ReadsEveryCommandAndNamesTheBadLine) {
    std::string error;
    const auto commands = ParseScript(
        "# a comment\n\ntap Menu/Play\ntap 10 20\ndrag 0 0 5 5\nwheel List -2\ntype Hello  world\n"
        "key Backspace\nwait 1.5\nwait-visible Board 3\nwait-text Taps 2\nscreenshot out/a "
        "b.png\nquit 3\n",
        &error);
    ASSERT_TRUE(commands) << error;
    using K = ScriptCommand::Kind;
    std::vector<K> kinds;
    for (const auto& c : *commands)
        kinds.push_back(c.kind);
    EXPECT_EQ(kinds,
              (std::vector<K>{K::Tap, K::TapAt, K::Drag, K::Wheel, K::Type, K::Press, K::Wait,
                              K::WaitVisible, K::WaitText, K::Screenshot, K::Quit}));
    EXPECT_EQ((*commands)[0].argument, "Menu/Play");
    EXPECT_EQ((*commands)[0].line, 3);
    // Text to type is the rest of the line as written, so the double space survives; the
    // screenshot path keeps its space the same way.
    EXPECT_EQ((*commands)[4].argument, "Hello  world");
    EXPECT_EQ((*commands)[5].key, Key::Backspace);
    EXPECT_EQ((*commands)[7].numbers, (std::vector<float>{3}));
    EXPECT_EQ((*commands)[8].text, "2");
    EXPECT_EQ((*commands)[9].argument, "out/a b.png");
    EXPECT_EQ((*commands)[10].numbers, (std::vector<float>{3}));

    struct Bad {
        const char* source;
        const char* error;
    };
    // The second source has a good first line, which shows that the number is that of the failing
    // line. A negative wait is refused at parsing, before anything runs.
    const Bad bad[] = {
        {"tap\n", "line 1: unknown command tap"},
        {"wait 1\ntap 1 x\n", "line 2: tap needs a node or two numbers"},
        {"drag 1 2 3\n", "line 1: drag needs four numbers"},
        {"key Space\n", "line 1: unknown key Space"},
        {"wait -1\n", "line 1: wait needs seconds"},
        {"quit now\n", "line 1: quit needs an exit code"},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(ParseScript(b.source, &error)) << b.source;
        EXPECT_EQ(error, b.error);
    }
}

// The hooks and the click handler write into these members, so each runner has to end before the
// fixture does.
struct ScriptRunTest : ::testing::Test {
    ManualClock clock;
    Scheduler scheduler{clock};
    Ui ui{scheduler};
    std::vector<std::string> shots;
    // Stands for not having quit; scripts end with 0 or above, so a missing quit shows up.
    int exitCode = -1;
    int presses = 0;

    void SetUp() override {
        Node& scene = ui.Root().AddChild("Menu").Stretch();
        Node& play = AddButton(scene, "Play", "Play", {200, 80});
        play.OnClick([this] {
            ++presses;
            // The board shows up a second after the press.
            scheduler.After(1, [this] { ui.Root().Find("Menu/Board")->SetActive(true); });
        });
        AddPanel(scene, "Board", {100, 100}, Color::Black()).SetActive(false);
        AddTextInput(scene, "Name", {200, 40}, "").Place({0, 0}, {0, 0}, {200, 40});
    }

    // The caller must keep the returned runner for as long as the script is to play. Parsed
    // commands and hooks are moved into it, while the Ui and scheduler stay the fixture's own.
    std::unique_ptr<ScriptRunner> Run(const std::string& source) {
        std::string error;
        auto commands = ParseScript(source, &error);
        EXPECT_TRUE(commands) << error;
        ScriptRunner::Hooks hooks;
        hooks.screenshot = [this](const std::filesystem::path& p) { shots.push_back(p.string()); };
        hooks.quit = [this](int code) { exitCode = code; };
        return std::make_unique<ScriptRunner>(ui, scheduler, std::move(*commands),
                                              std::move(hooks));
    }
};

TEST_F(ScriptRunTest, TapsWaitsAndTypesThroughTheInputPaths) {
    auto runner =
        Run("tap Play\nwait-visible Board 5\nscreenshot board.png\ntap Name\ntype Ann\n"
            "key Return\nwait-text Name/Label Ann\nquit 4\n");
    scheduler.AdvanceBy(clock, 0.5);
    // The first tap is done, but the board comes a second after it, so the script is held at its
    // second command.
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(shots.empty());  // still waiting for the board
    // The clock is now at 1.5, past the moment the board appears, and the screenshot follows in
    // the same stretch.
    scheduler.AdvanceBy(clock, 1);
    EXPECT_EQ(shots, (std::vector<std::string>{"board.png"}));
    scheduler.AdvanceBy(clock, 1);
    // The text arrived by way of a tap on the field and key input, not by setting the value.
    EXPECT_EQ(ui.Root().Find("Menu/Name")->textInput->value, "Ann");
    EXPECT_EQ(exitCode, 4);
    EXPECT_TRUE(runner->Finished());
}

TEST_F(ScriptRunTest, AWaitCountsFromTheMomentItsCommandStarts) {
    // The board shows up a second after the press: the script looks for it frame after
    // frame, and the two waits after it still last their whole time.
    auto runner =
        Run("tap Play\nwait-visible Board 5\nwait 0.5\nwait 0.5\nscreenshot late.png\nquit\n");
    // The board takes 1 second and the two waits 0.5 each, so the shot is due at about 2. Waits
    // counted from the start of the script would already be over when the board appears, and the
    // shot would come too early.
    scheduler.AdvanceBy(clock, 1.9);
    EXPECT_TRUE(shots.empty());
    scheduler.AdvanceBy(clock, 0.2);
    EXPECT_EQ(shots, (std::vector<std::string>{"late.png"}));
    // A quit without a number reports 0.
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ScriptRunTest, AHiddenNodeOrATimeoutFailsTheScript) {
    log::LogCapture capture;
    auto tapHidden = Run("tap Board\nquit\n");
    scheduler.AdvanceBy(clock, 0.1);
    // The quit on the next line would have given 0, so 1 also shows that the script stopped at the
    // failed tap.
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(capture.Contains("Script failed: line 1: no visible node Board"));

    // Cleared so that the first script's code cannot pass for the second one's.
    exitCode = -1;
    auto waitTooLong = Run("wait-visible Board 2\nquit\n");
    // One second past the limit of 2; nothing presses Play here, so the board stays hidden.
    scheduler.AdvanceBy(clock, 3);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(capture.Contains("Script failed: line 1: node Board not shown in time"));
}

}  // namespace
}  // namespace chess::ui
