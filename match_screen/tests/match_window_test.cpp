// The match scene in a real window: chess-app --scene GamePlay under a private Xvfb display,
// driven by scripts of taps and waits, its pictures kept in build/artifacts/: the first tutorial
// board won by taps, a few moves against the in-app AI, and a match against a chess-bot through
// a chess-match-server played to the end panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "testing/picture.h"
#include "testing/process.h"

namespace chess {
namespace {

using testing::fs::path;

const path kArtifacts = path(CHESS_BINARY_DIR) / "artifacts";

// Runs the app with a script; answers its exit code and leaves its log in `log`. The app's
// preferences live in `configHome` (artifacts/config unless given).
int RunApp(const std::string& display, const std::vector<std::string>& args,
           const std::string& script, const path& log, const path& configHome = {}) {
    testing::fs::create_directories(kArtifacts);
    const path scriptFile = kArtifacts / (log.stem().string() + ".script");
    std::ofstream(scriptFile) << script;
    std::vector<std::string> all{testing::ProgramPath("chess-app").string(), "--scene", "GamePlay",
                                 "--script", scriptFile.string()};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = testing::SpawnLogged(
        all,
        {"DISPLAY=" + display, "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_RENDER_DRIVER=software",
         "SDL_AUDIODRIVER=dummy",
         "XDG_CONFIG_HOME=" + (configHome.empty() ? kArtifacts / "config" : configHome).string(),
         // The window's libraries keep some memory to the end on purpose (sanitizer builds).
         "LSAN_OPTIONS=suppressions=" +
             (path(CHESS_SOURCE_DIR) / "platform/ui/tests/lsan_suppressions.txt").string()},
        log);
    return pid < 0 ? -2 : testing::WaitFor(pid, 120);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(MatchWindowTest, TheFirstTutorialBoardIsWonByTaps) {
    testing::Xvfb x;
    ASSERT_FALSE(x.Display().empty());
    const path shot = kArtifacts / "match_tutorial_stage1.png";
    const path won = kArtifacts / "match_tutorial_stage2.png";
    const path log = kArtifacts / "match_tutorial.log";
    const std::string script =
        "wait-text TutorialBlock/Stage Stage 1 of 4: capture the black King!\n"
        "wait 1\n"
        "tap Place_1_0\n"
        "wait-visible Marker\n"
        "screenshot " +
        shot.string() +
        "\n"
        "tap Place_7_0\n"
        "wait-text TutorialBlock/Stage Stage 2 of 4: capture the black King!\n"
        "wait 1\n"
        "screenshot " +
        won.string() +
        "\n"
        "quit\n";
    EXPECT_EQ(RunApp(x.Display(), {"--tutorial-stage", "0"}, script, log), 0)
        << testing::ReadAll(log);
    const std::string output = testing::ReadAll(log);
    EXPECT_EQ(Count(output, "TutorialStepPasted Stage1x8"), 1u) << output;
    EXPECT_TRUE(testing::fs::exists(shot));
    EXPECT_TRUE(testing::fs::exists(won));
}

// The first tutorial board in two languages: the stage's line under the board, the rank and
// file labels, and the Queen's marks, dots on the free places and a ring around the black King,
// dark enough to stand out on the places under them.
TEST(MatchWindowTest, TheTutorialBoardShowsItsStageLineLabelsAndMarks) {
    struct Case {
        const char* language;
        const char* stageLine;
    };
    for (const Case& c :
         {Case{"en", "A move: tap one of your pieces, then one of the places marked for it."},
          Case{"de",
               "Ein Zug: Tippe eine deiner Figuren an, dann eines der für sie markierten "
               "Felder."}}) {
        SCOPED_TRACE(c.language);
        testing::Xvfb x;
        ASSERT_FALSE(x.Display().empty());
        const path config = kArtifacts / (std::string("config_") + c.language);
        testing::fs::create_directories(config / "chess-variant");
        std::ofstream(config / "chess-variant" / "preferences.json")
            << "{\"language\": \"" << c.language << "\"}";
        const path shot = kArtifacts / (std::string("match_marks_") + c.language + ".png");
        const path log = kArtifacts / (std::string("match_marks_") + c.language + ".log");
        const std::string script = std::string("wait-text TutorialHint ") + c.stageLine +
                                   "\nwait-visible Place_0_0/RankLabel\n"
                                   "wait-visible Place_0_0/FileLabel\n"
                                   "wait 1\ntap Place_1_0\nwait-visible Ring\nwait 0.3\n"
                                   "screenshot " +
                                   shot.string() + "\nquit\n";
        ASSERT_EQ(RunApp(x.Display(), {"--tutorial-stage", "0"}, script, log, config), 0)
            << testing::ReadAll(log);
        const testing::Picture picture = testing::LoadPicture(shot);
        ASSERT_GT(picture.width, 0);
        // The marks' pixels; the topmost belong to the ring around the King at the top.
        constexpr unsigned kMark = 0x1b2f55;
        int top = picture.height, marks = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x0 = 0; x0 < picture.width; ++x0)
                if (testing::Near(picture.At(x0, y), kMark, 30)) {
                    top = std::min(top, y);
                    ++marks;
                }
        ASSERT_LT(top, picture.height);
        const int place = picture.width / 8;  // a place is an eighth of the width
        int left = picture.width, right = 0, bottom = top;
        for (int y = top; y < top + place && y < picture.height; ++y)
            for (int x0 = 0; x0 < picture.width; ++x0)
                if (testing::Near(picture.At(x0, y), kMark, 30)) {
                    left = std::min(left, x0);
                    right = std::max(right, x0);
                    bottom = std::max(bottom, y);
                }
        // A ring as wide as the place, hollow where the King is drawn.
        EXPECT_GT(right - left, place * 3 / 4);
        EXPECT_GT(bottom - top, place * 3 / 4);
        EXPECT_FALSE(testing::Near(picture.At((left + right) / 2, (top + bottom) / 2), kMark, 30));
        EXPECT_GT(marks, place * 4);  // the ring and the dots below it
        // The ring against the place's corner, outside the circle.
        const SDL_Color ring = picture.At((left + right) / 2, top + 1);
        const SDL_Color corner = picture.At(left + 1, top + 1);
        EXPECT_GE(testing::ContrastRatio(ring, corner), 3.0);
    }
}

TEST(MatchWindowTest, AMatchAgainstTheInAppAIIsPlayedForAFewMoves) {
    testing::Xvfb x;
    ASSERT_FALSE(x.Display().empty());
    const path shot = kArtifacts / "match_vs_ai.png";
    const path log = kArtifacts / "match_vs_ai.log";
    // Pawn moves for either side: a tap while it is not this player's turn only selects.
    std::string script = "wait-text MyBlock/NameRate Player (1000)\n";
    for (const char* move : {"Place_6_4\ntap Place_4_4", "Place_1_4\ntap Place_3_4",
                             "Place_6_3\ntap Place_5_3", "Place_1_3\ntap Place_2_3"})
        script += "wait 5\ntap " + std::string(move) + "\n";
    script += "wait 5\nscreenshot " + shot.string() + "\nquit\n";
    EXPECT_EQ(RunApp(x.Display(), {"--mode", "LocalvsAI"}, script, log), 0)
        << testing::ReadAll(log);
    // Every executed move vibrates once (logged where there is no motor): the AI's and ours.
    const std::string output = testing::ReadAll(log);
    EXPECT_GE(Count(output, "Vibrate 15 ms"), 3u) << output;
    EXPECT_TRUE(testing::fs::exists(shot));
}

TEST(MatchWindowTest, AMatchAgainstABotThroughAMatchServerReachesTheEndPanel) {
    testing::Xvfb x;
    ASSERT_FALSE(x.Display().empty());
    testing::LineProgram server("chess-match-server",
                                {"--port", "0", "--address", "127.0.0.1", "--offline"});
    uint16_t port = 0;
    while (const auto line = server.NextLine())
        if (line->starts_with("listening ")) {
            port = static_cast<uint16_t>(std::stoi(line->substr(10)));
            break;
        }
    ASSERT_NE(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    testing::LineProgram bot("chess-bot", {"--connect", address, "--name", "Bot", "--seed", "5"});

    const path board = kArtifacts / "match_vs_bot.png";
    const path end = kArtifacts / "match_vs_bot_end.png";
    const path closed = kArtifacts / "match_vs_bot_closed.png";
    const path log = kArtifacts / "match_vs_bot.log";
    const std::string script =
        "wait-text OpponentBlock/NameRate Bot (1500)\n"
        "wait 2\n"
        "screenshot " +
        board.string() +
        "\n"
        "tap ShowOptions\n"
        "tap ButtonResign\n"
        "wait-visible EndGameArea\n"
        "wait-text EndGameArea/GameResult Defeat\n"
        "wait 1.5\n"
        "screenshot " +
        end.string() +
        "\n"
        "tap EndGameArea/Close\n"
        "wait-visible ButtonGoToMenu\n"
        "wait 1\n"
        "screenshot " +
        closed.string() +
        "\n"
        "quit\n";
    EXPECT_EQ(RunApp(x.Display(), {"--mode", "GlobalClient", "--connect", address}, script, log), 0)
        << testing::ReadAll(log);
    // The bot saw the same ending.
    std::optional<std::string> last;
    while (const auto line = bot.NextLine(20))
        last = line;
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->starts_with("result ")) << *last;
    EXPECT_NE(last->find("Resign"), std::string::npos) << *last;
    server.Stop();
    EXPECT_TRUE(testing::fs::exists(end));
}

}  // namespace
}  // namespace chess
