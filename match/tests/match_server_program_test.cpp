// chess-match-server and chess-bot as programs, over loopback.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "match/wire/remote_calls.h"
#include "platform/net/tests/net_test_support.h"
#include "testing/process.h"

namespace chess {
namespace {

using Program = testing::LineProgram;

// Reads the server's output up to the line that names its port and returns that port: "listening "
// is 10 characters, so "listening 40123" gives 40123. Lines before it are dropped, and later ones
// stay unread for the caller. If the output ends first the result is 0, which callers must check
// before connecting.
uint16_t WaitForListening(Program& server) {
    while (const std::optional<std::string> line = server.NextLine())
        if (line->starts_with("listening "))
            return static_cast<uint16_t>(std::stoi(line->substr(10)));
    return 0;
}

// It listens, says so, serves a player object to a client that connects, and on SIGTERM
// closes the connection and exits with status 0.
TEST(MatchServerProgram, ListensServesAPlayerObjectAndStopsOnRequest) {
    // Port 0 lets the system pick a free port, so the real number is known only from the server's
    // output.
    Program server("chess-match-server", {"--port", "0", "--address", "127.0.0.1"});
    ASSERT_TRUE(server.Started());
    const uint16_t port = WaitForListening(server);
    ASSERT_NE(port, 0) << "no \"listening P\" line";
    net::testing::Node client;
    wire::AddSceneEndpoints(client.net);
    ASSERT_TRUE(client.net.StartClient("127.0.0.1", port));
    // Only the client is pumped, as the server is a process of its own. The size is tested first
    // so that an empty list is not indexed.
    ASSERT_TRUE(net::testing::PumpUntil({&client.net}, [&] {
        return client.net.PlayerObjects().size() == 1 &&
               client.net.PlayerObjects()[0]->IsOwnedHere();
    }));
    server.Signal(SIGTERM);
    // The client notices the closed connection only while its network is being serviced, hence
    // another pump instead of a plain check.
    EXPECT_TRUE(net::testing::PumpUntil({&client.net}, [&] { return !client.net.IsClient(); }));
    EXPECT_EQ(server.Wait(), 0);
}

// Two bots play a whole game through the server and report the same result last.
TEST(MatchServerProgram, TwoBotsPlayAGameToItsResult) {
    Program server("chess-match-server", {"--port", "0", "--address", "127.0.0.1", "--offline"});
    const uint16_t port = WaitForListening(server);
    ASSERT_NE(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    // Both bots must be running before either output is read to its end, since one bot's output
    // lasts as long as the game. The variable names fix no side, and nothing below depends on
    // colours.
    Program white("chess-bot", {"--connect", address, "--name", "A", "--seed", "3"});
    Program black("chess-bot", {"--connect", address, "--name", "B", "--seed", "4", "--squad",
                                "King,Queen,Rook,Rook,Bishop,Bishop,Knight,Knight"});
    const std::vector<std::string> a = white.RestOfOutput(), b = black.RestOfOutput();
    EXPECT_EQ(white.Wait(), 0);
    EXPECT_EQ(black.Wait(), 0);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_TRUE(a.back().starts_with("result ")) << a.back();
    EXPECT_EQ(a.back(), b.back());
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
}

// The server plays the AI's side (here without its thinking pause): the bot sends only its
// own moves and sees the AI's.
TEST(MatchServerProgram, ABotPlaysTheAIOnAnAllocatedServer) {
    const std::string settings =
        (std::filesystem::temp_directory_path() / "chess-match-no-pause.conf").string();
    // The temporary stream closes at the end of this statement, so the setting is on disk before
    // the server starts.
    std::ofstream(settings) << "ai-thinking-pause = 0\n";
    Program server("chess-match-server",
                   {"--port", "0", "--address", "127.0.0.1", "--offline", "--settings", settings},
                   true);
    const uint16_t port = WaitForListening(server);
    ASSERT_NE(port, 0);
    Program bot("chess-bot",
                {"--connect", "127.0.0.1:" + std::to_string(port), "--mode", "GlobalvsAI"});
    const std::vector<std::string> lines = bot.RestOfOutput();
    EXPECT_EQ(bot.Wait(), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("result ")) << lines.back();
    std::set<std::string> movers;
    // The mover is the word after "move ": in "move White 1 0 3 0 7" the next space is at 10, so
    // 10 - 5 = 5 characters give "White".
    for (const std::string& line : lines)
        if (line.starts_with("move "))
            movers.insert(line.substr(5, line.find(' ', 5) - 5));
    // With a single bot connected, the second colour can only come from the AI's moves.
    EXPECT_EQ(movers, (std::set<std::string>{"White", "Black"}));
    // The stop request comes first because the next call reads until the server's output ends.
    server.Signal(SIGTERM);
    const std::vector<std::string> serverLines = server.RestOfOutput();
    EXPECT_EQ(server.Wait(), 0);
    for (const std::string& line : serverLines)
        EXPECT_FALSE(line.starts_with("Refused GameManager.")) << line;
}

// A bot whose server is not there ends with an error status.
TEST(MatchServerProgram, ABotWithoutAServerFails) {
    net::testing::Node probe;
    // Starting and stopping a server yields a port number with no listener behind it; the number
    // is read while the server still runs.
    probe.net.StartServer("127.0.0.1", 0);
    const std::string address = "127.0.0.1:" + std::to_string(probe.net.ServerPort());
    probe.net.StopServer();
    Program bot("chess-bot", {"--connect", address});
    const std::vector<std::string> lines = bot.RestOfOutput();
    // Status 1 means a run that failed, as opposed to 2 for a refused command line.
    EXPECT_EQ(bot.Wait(), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "no result");
}

TEST(MatchServerProgram, BadCommandLinesAreRefused) {
    // The first element spells out its type because the list's element type is deduced from it;
    // bare braces would give nothing to deduce.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--port", "70000"},
                                                 {"--agent", "http://a"},
                                                 {"--agent", "file:///x", "--server-id", "s"},
                                                 {"--agent", "http://a", "--server-id", "../x"},
                                                 {"--bogus", "1"}}) {
        Program server("chess-match-server", args);
        // No signal is sent, so the program has to end by itself.
        EXPECT_EQ(server.Wait(), 2) << args[0];
    }
    // The empty list covers a bot started without any option. Where "h:1" appears the address is
    // well formed, which leaves the other options as the reason for the refusal.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{},
          {"--connect", "nohost"},
          {"--connect", "h:0"},
          {"--connect", "h:1", "--squad", "King,Unicorn"},
          {"--connect", "h:1", "--mode", "LocalHost"},
          {"--connect", "h:1", "--play", "best"},
          {"--connect", "h:1", "--play", "script:"},
          {"--connect", "h:1", "--depth", "3"},
          {"--connect", "h:1", "--play", "ai", "--depth", "9"}}) {
        Program bot("chess-bot", args);
        EXPECT_EQ(bot.Wait(), 2);
    }
}

}  // namespace
}  // namespace chess
