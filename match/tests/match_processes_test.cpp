// End to end with real processes over loopback: a chess-match-server (offline: nothing stored,
// players taken as announced) and two chess-bots play whole matches: to a captured King, to a
// player who quits, to a player who stops moving and loses on time, and with one false call of
// each kind, which the server refuses while the game goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "match/tests/program_support.h"

namespace chess::test {
namespace {

// A server with these clock values; its lines up to "listening P" are read.
struct Server {
    explicit Server(int mainTime = 10, int reserveTime = 60)
        : settings(
              std::filesystem::temp_directory_path() /
              ("match-e2e-" + std::to_string(getpid()) + "-" + std::to_string(mainTime) + ".conf")),
          program("chess-match-server", Arguments(settings, mainTime, reserveTime)) {
        while (const auto line = program.NextLine()) {
            if (line->starts_with("listening ")) {
                port = line->substr(10);
                break;
            }
        }
        std::filesystem::remove(settings);
    }
    static std::vector<std::string> Arguments(const std::filesystem::path& settings, int mainTime,
                                              int reserveTime) {
        std::ofstream(settings) << "main-time = " << mainTime << "\nreserve-time = " << reserveTime
                                << "\n";
        return {"--offline", "--address",  "127.0.0.1",      "--port",
                "0",         "--settings", settings.string()};
    }
    // Everything it printed after "listening", once it was asked to stop.
    std::vector<std::string> Stop() {
        program.Signal(SIGTERM);
        std::vector<std::string> lines = program.RestOfOutput(30);
        program.Wait();
        return lines;
    }
    std::filesystem::path settings;
    Program program;
    std::string port;
};

std::vector<std::string> Bot(Program& bot) {
    std::vector<std::string> lines = bot.RestOfOutput(120);
    bot.Wait();
    return lines;
}

std::vector<std::string> BotArguments(const Server& server, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--connect", "127.0.0.1:" + server.port, "--max-seconds",
                                     "120"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The side a bot was given, from its "color X" line.
std::string ColorOf(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.starts_with("color "))
            return line.substr(6);
    return "";
}

TEST(MatchProcesses, TwoBotsPlayAWholeGameToACapturedKing) {
    Server server;
    ASSERT_FALSE(server.port.empty());
    Program a("chess-bot", BotArguments(server, {"--seed", "11", "--name", "A"}));
    Program b("chess-bot", BotArguments(server, {"--seed", "12", "--name", "B"}));
    const auto linesA = Bot(a), linesB = Bot(b);
    ASSERT_FALSE(linesA.empty());
    ASSERT_FALSE(linesB.empty());
    EXPECT_TRUE(linesA.back().ends_with(" KingIsDefeated")) << linesA.back();
    EXPECT_EQ(linesA.back(), linesB.back());
    for (const std::string& line : server.Stop())
        EXPECT_FALSE(line.starts_with("Refused")) << line;
}

TEST(MatchProcesses, ABotThatQuitsMakesTheOtherWinByDisconnect) {
    Server server;
    Program a("chess-bot", BotArguments(server, {"--seed", "21"}));
    Program b("chess-bot", BotArguments(server, {"--seed", "22", "--quit-after", "2"}));
    const auto linesB = Bot(b);
    const auto linesA = Bot(a);
    EXPECT_TRUE(Has(linesB, "quitting"));
    const std::string colorB = ColorOf(linesB);
    ASSERT_FALSE(colorB.empty());
    ASSERT_FALSE(linesA.empty());
    EXPECT_EQ(linesA.back(), "result " + colorB + " Disconnect");
    server.Stop();
}

TEST(MatchProcesses, ABotThatStopsMovingGetsTheRandomMoveRequestAndLosesOnTime) {
    Server server(1, 2);
    Program a("chess-bot", BotArguments(server, {"--seed", "31"}));
    Program b("chess-bot", BotArguments(server, {"--seed", "32", "--stop-moving"}));
    const auto linesB = Bot(b);
    const auto linesA = Bot(a);
    const std::string colorB = ColorOf(linesB);
    EXPECT_TRUE(Has(linesB, "Random move requested"));
    ASSERT_FALSE(linesA.empty());
    ASSERT_FALSE(linesB.empty());
    EXPECT_EQ(linesA.back(), "result " + colorB + " Disconnect");
    EXPECT_EQ(linesB.back(), "result " + colorB + " Disconnect");
    server.Stop();
}

TEST(MatchProcesses, ACheatingBotsFalseCallsAreRefused) {
    struct Case {
        std::string cheat;
        std::string refusal;
    };
    for (const Case& c : {Case{"illegal", ": not a legal move on the server's board"},
                          Case{"outofturn", ": not the side to move"},
                          Case{"falseclaim", ": that King has not fallen on the server's board"},
                          Case{"resignother", ": a player may resign only for its own side"}}) {
        SCOPED_TRACE(c.cheat);
        Server server;
        Program a("chess-bot", BotArguments(server, {"--seed", "41", "--cheat", c.cheat}));
        Program b("chess-bot", BotArguments(server, {"--seed", "42"}));
        const auto linesA = Bot(a), linesB = Bot(b);
        EXPECT_TRUE(Has(linesA, "Cheat sent: " + c.cheat));
        ASSERT_FALSE(linesA.empty());
        EXPECT_TRUE(linesA.back().ends_with(" KingIsDefeated")) << linesA.back();
        EXPECT_EQ(linesA.back(), linesB.back());
        bool refused = false;
        for (const std::string& line : server.Stop())
            refused |= line.starts_with("Refused GameManager.") && line.ends_with(c.refusal);
        EXPECT_TRUE(refused);
    }
}

}  // namespace
}  // namespace chess::test
