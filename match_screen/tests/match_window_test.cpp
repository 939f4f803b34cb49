// The match scene in a real window: chess-app --scene GamePlay under a private Xvfb display,
// driven by scripts of taps and waits, its pictures kept in build/artifacts/: the first tutorial
// board won by taps, a few moves against the in-app AI, and a match against a chess-bot through
// a chess-match-server played to the end panel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/process.h"

namespace chess {
namespace {

using testing::fs::path;

const path kArtifacts = path(CHESS_BINARY_DIR) / "artifacts";

// Runs the app with a script; answers its exit code and leaves its log in `log`.
int RunApp(const std::string& display, const std::vector<std::string>& args,
           const std::string& script, const path& log) {
    testing::fs::create_directories(kArtifacts);
    const path scriptFile = kArtifacts / (log.stem().string() + ".script");
    std::ofstream(scriptFile) << script;
    std::vector<std::string> all{testing::ProgramPath("chess-app").string(), "--scene", "GamePlay",
                                 "--script", scriptFile.string()};
    all.insert(all.end(), args.begin(), args.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t pid = testing::Spawn(
        all,
        {"DISPLAY=" + display, "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_RENDER_DRIVER=software",
         "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + (kArtifacts / "config").string(),
         // The window's libraries keep some memory to the end on purpose (sanitizer builds).
         "LSAN_OPTIONS=suppressions=" +
             (path(CHESS_SOURCE_DIR) / "platform/ui/tests/lsan_suppressions.txt").string()},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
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
