// End to end with real processes over loopback: a chess-match-server (offline: nothing stored,
// players taken as announced) and two chess-bots play whole matches: to a captured King, to a
// player who quits, to a player who stops moving and loses on time, and with one false call of
// each kind, garbage or a flood of copies, which the server refuses while the game goes on;
// through a lossy, delaying link both clients still see the same game, and a five-second
// blackout of that link loses both connections, from which both bots come back to their seats
// and finish the same game. Bots that play scripted moves or the AI's moves play them to the
// end, and a bad or illegal script stops its bot. Bots given the same seeds play the same game
// again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "testing/fault_relay.h"
#include "testing/process.h"

namespace chess::test {
namespace {

using Program = testing::LineProgram;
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

std::vector<std::string> BotArguments(const std::string& port, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--connect", "127.0.0.1:" + port, "--max-seconds", "120"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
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

// Every move a bot saw relayed, in order.
std::vector<std::string> Moves(const std::vector<std::string>& lines) {
    std::vector<std::string> moves;
    for (const std::string& line : lines)
        if (line.starts_with("move "))
            moves.push_back(line);
    return moves;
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

TEST(MatchProcesses, AGameThroughALossyDelayingLinkEndsAlikeOnBothClients) {
    Server server;
    ASSERT_FALSE(server.port.empty());
    // A tenth of the datagrams lost each way, the rest 100 ms ± 30 ms late (and so reordered).
    testing::FaultRelay relay(static_cast<uint16_t>(std::stoi(server.port)),
                              {.loss = 0.10, .delayMs = 100, .jitterMs = 30, .seed = 7});
    const std::string port = std::to_string(relay.Port());
    Program a("chess-bot", BotArguments(port, {"--seed", "11", "--name", "A"}));
    Program b("chess-bot", BotArguments(port, {"--seed", "12", "--name", "B"}));
    const auto linesA = Bot(a), linesB = Bot(b);
    ASSERT_FALSE(linesA.empty());
    ASSERT_FALSE(linesB.empty());
    EXPECT_TRUE(linesA.back().ends_with(" KingIsDefeated")) << linesA.back();
    EXPECT_EQ(linesA.back(), linesB.back());
    const auto movesA = Moves(linesA);
    EXPECT_GT(movesA.size(), 2u);
    EXPECT_EQ(movesA, Moves(linesB));
    EXPECT_GT(relay.Dropped(), 0u);
    server.Stop();
}

// Reads a bot's lines until it has seen `moves` moves relayed (or its output ends).
std::vector<std::string> UntilMoves(Program& bot, size_t moves) {
    std::vector<std::string> lines;
    size_t seen = 0;
    while (const auto line = bot.NextLine()) {
        lines.push_back(*line);
        if (line->starts_with("move ") && ++seen == moves)
            break;
    }
    return lines;
}

TEST(MatchProcesses, AFiveSecondBlackoutOfALossyLinkIsSurvivedByBothClients) {
    Server server;
    ASSERT_FALSE(server.port.empty());
    testing::FaultRelay relay(static_cast<uint16_t>(std::stoi(server.port)),
                              {.loss = 0.10, .delayMs = 100, .jitterMs = 30, .seed = 9});
    const std::string port = std::to_string(relay.Port());
    Program a("chess-bot", BotArguments(port, {"--seed", "11", "--name", "A"}));
    Program b("chess-bot", BotArguments(port, {"--seed", "12", "--name", "B"}));
    std::vector<std::string> linesA = UntilMoves(a, 3);
    // Both connections go at once and stay away for five seconds.
    relay.Blackout(5);
    const std::vector<std::string> restA = Bot(a);
    linesA.insert(linesA.end(), restA.begin(), restA.end());
    const auto linesB = Bot(b);
    ASSERT_FALSE(linesA.empty());
    ASSERT_FALSE(linesB.empty());
    for (const auto* lines : std::vector<const std::vector<std::string>*>{&linesA, &linesB}) {
        bool resumed = false;
        for (const std::string& line : *lines)
            resumed |= line.starts_with("resumed after ");
        EXPECT_TRUE(resumed) << "each bot took its seat back";
        EXPECT_TRUE(Has(*lines, "Asking for the seat back"));
    }
    EXPECT_TRUE(linesA.back().ends_with(" KingIsDefeated")) << linesA.back();
    EXPECT_EQ(linesA.back(), linesB.back());
    const auto movesA = Moves(linesA);
    EXPECT_GT(movesA.size(), 3u);
    EXPECT_EQ(movesA, Moves(linesB));
    bool kept = false;
    for (const std::string& line : server.Stop())
        kept |= line.starts_with("The seat of ") && line.ends_with(" is kept for 20 s");
    EXPECT_TRUE(kept);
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

TEST(MatchProcesses, ABotThatSendsGarbageOrFloodsIsRefusedAndTheGameGoesOn) {
    struct Case {
        std::vector<std::string> args;
        std::string sent;     // the bot's line
        std::string refusal;  // the start of the server's line for each refused message
        std::string reason;   // and its end
    };
    for (const Case& c : {Case{{"--garbage", "20"}, "Garbage sent: 20", "Dropped message: ", ""},
                          Case{{"--flood", "20"},
                               "",
                               "Refused GameManager.MakeServerMove",
                               ": not the side to move"}}) {
        SCOPED_TRACE(c.args[0]);
        Server server;
        std::vector<std::string> args = {"--seed", "41"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Program a("chess-bot", BotArguments(server, args));
        Program b("chess-bot", BotArguments(server, {"--seed", "42"}));
        const auto linesA = Bot(a), linesB = Bot(b);
        if (!c.sent.empty()) {
            EXPECT_TRUE(Has(linesA, c.sent));
        }
        ASSERT_FALSE(linesA.empty());
        ASSERT_FALSE(linesB.empty());
        // Both clients played the same game to its end.
        EXPECT_TRUE(linesB.back().ends_with(" KingIsDefeated")) << linesB.back();
        EXPECT_EQ(linesA.back(), linesB.back());
        EXPECT_GT(Moves(linesB).size(), 2u);
        EXPECT_EQ(Moves(linesA), Moves(linesB));
        // The first refusals are written, their many repeats summed up in a line.
        size_t refused = 0;
        bool summed = false;
        for (const std::string& line : server.Stop()) {
            refused += line.starts_with(c.refusal) && line.ends_with(c.reason);
            summed |= line.starts_with("Repeated ") && line.find(": " + c.refusal) != line.npos;
        }
        EXPECT_GT(refused, 0u);
        EXPECT_TRUE(summed);
    }
}

// A move script in the temporary folder, removed with the object.
struct ScriptFile {
    ScriptFile(const std::string& name, const std::string& text)
        : path(std::filesystem::temp_directory_path() /
               ("bot-script-" + std::to_string(getpid()) + "-" + name)) {
        std::ofstream(path) << text;
    }
    ~ScriptFile() { std::filesystem::remove(path); }
    std::string Play() const { return "script:" + path.string(); }
    std::filesystem::path path;
};

// Reads a bot's lines up to its "Connected to" line, so that the next bot joins second; on
// equal squads the second player object plays White.
std::vector<std::string> UntilConnected(Program& bot) {
    std::vector<std::string> lines;
    while (const auto line = bot.NextLine()) {
        lines.push_back(*line);
        if (line->starts_with("Connected to "))
            break;
    }
    return lines;
}

TEST(MatchProcesses, ScriptedBotsPlayTheirOpeningsThenRandomMovesToAResult) {
    // Pawn moves that no other move of the two scripts can block or capture, whatever the
    // order of the squads' pieces.
    const ScriptFile black("black", "6 0 4 0 1\n6 7 5 7 2\n6 4 5 4 88\n");
    const ScriptFile white(
        "white", "# White's opening\n1 0 3 0 7\n\n1 7 2 7 42  # the rook's pawn\n1 3 2 3\n");
    Server server;
    Program a("chess-bot", BotArguments(server, {"--seed", "51", "--play", black.Play()}));
    std::vector<std::string> linesA = UntilConnected(a);
    Program b("chess-bot", BotArguments(server, {"--seed", "52", "--play", white.Play()}));
    const std::vector<std::string> restA = Bot(a);
    linesA.insert(linesA.end(), restA.begin(), restA.end());
    const auto linesB = Bot(b);
    ASSERT_EQ(ColorOf(linesA), "Black");
    ASSERT_EQ(ColorOf(linesB), "White");
    const std::vector<std::string> opening = {"move White 1 0 3 0 7",  "move Black 6 0 4 0 1",
                                              "move White 1 7 2 7 42", "move Black 6 7 5 7 2",
                                              "move White 1 3 2 3",    "move Black 6 4 5 4 88"};
    for (const auto* lines : std::vector<const std::vector<std::string>*>{&linesA, &linesB}) {
        const std::vector<std::string> moves = Moves(*lines);
        ASSERT_GT(moves.size(), opening.size());
        for (size_t i = 0; i < opening.size(); ++i)
            EXPECT_TRUE(moves[i].starts_with(opening[i])) << moves[i];
        // The scripted move without a RANDOM gets a fresh one.
        EXPECT_EQ(std::count(moves[4].begin(), moves[4].end(), ' '), 6) << moves[4];
        EXPECT_TRUE(Has(*lines, "Script done: random moves from here"));
    }
    EXPECT_TRUE(linesA.back().ends_with(" KingIsDefeated")) << linesA.back();
    EXPECT_EQ(linesA.back(), linesB.back());
    for (const std::string& line : server.Stop())
        EXPECT_FALSE(line.starts_with("Refused")) << line;
}

TEST(MatchProcesses, BotsGivenTheSameSeedsPlayTheSameGameAgain) {
    // The squads' order comes from the seeds too, not from the clock.
    std::vector<std::string> games[2];
    for (std::vector<std::string>& moves : games) {
        Server server;
        Program a("chess-bot", BotArguments(server, {"--seed", "81"}));
        std::vector<std::string> linesA = UntilConnected(a);
        Program b("chess-bot", BotArguments(server, {"--seed", "82"}));
        const std::vector<std::string> restA = Bot(a);
        linesA.insert(linesA.end(), restA.begin(), restA.end());
        const auto linesB = Bot(b);
        ASSERT_FALSE(linesA.empty());
        EXPECT_EQ(linesA.back(), linesB.back());
        moves = Moves(linesA);
        moves.push_back(linesA.back());
        server.Stop();
    }
    EXPECT_GT(games[0].size(), 2u);
    EXPECT_EQ(games[0], games[1]);
}

TEST(MatchProcesses, ABadScriptLineIsRefusedAtStartWithItsNumber) {
    const ScriptFile script("bad", "1 4 3 4\n# fine so far\n1 0 9 0\n");
    Program bot("chess-bot", {"--connect", "127.0.0.1:9", "--play", script.Play()}, true);
    const std::vector<std::string> lines = bot.RestOfOutput(30);
    EXPECT_EQ(bot.Wait(), 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "chess-bot: script " + script.path.string() +
                            ": line 3: \"9\" is not a row or column from 0 to 7");
    EXPECT_FALSE(Has(lines, "Trying to connect as Global client"));
}

TEST(MatchProcesses, ABotWhoseConnectionCannotStartEndsWithAnErrorStatus) {
    Program bot("chess-bot", {"--connect", "nohost.invalid:9", "--max-seconds", "60"});
    const std::vector<std::string> lines = bot.RestOfOutput(60);
    EXPECT_EQ(bot.Wait(), 1);
    EXPECT_TRUE(Has(lines, "connection failed"));
}

TEST(MatchProcesses, AnIllegalScriptedMoveEndsTheBotWithAnErrorStatus) {
    // A start place that is empty at the start of every game, for either side.
    const ScriptFile script("illegal", "# no piece there\n3 3 4 4 5\n");
    Server server;
    Program a("chess-bot", BotArguments(server, {"--seed", "61", "--play", script.Play()}));
    Program b("chess-bot", BotArguments(server, {"--seed", "62"}));
    const std::vector<std::string> linesA = a.RestOfOutput(120);
    const int statusA = a.Wait();
    const auto linesB = Bot(b);
    EXPECT_EQ(statusA, 1);
    const std::string colorA = ColorOf(linesA);
    ASSERT_FALSE(colorA.empty());
    EXPECT_TRUE(Has(linesA, "Script line 2: [3, 3] -> [4, 4] is not a legal move for " + colorA +
                                " on this board"));
    for (const std::string& line : linesA)
        EXPECT_FALSE(line.starts_with("move " + colorA)) << line;
    ASSERT_FALSE(linesB.empty());
    EXPECT_EQ(linesB.back(), "result " + colorA + " Disconnect");
    server.Stop();
}

TEST(MatchProcesses, ABotPlayingTheAIsMovesBeatsARandomBot) {
    Server server;
    Program random("chess-bot", BotArguments(server, {"--seed", "71"}));
    std::vector<std::string> linesRandom = UntilConnected(random);
    Program ai("chess-bot", BotArguments(server, {"--seed", "72", "--play", "ai", "--depth", "2"}));
    const std::vector<std::string> rest = Bot(random);
    linesRandom.insert(linesRandom.end(), rest.begin(), rest.end());
    const auto linesAI = Bot(ai);
    const std::string colorRandom = ColorOf(linesRandom);
    ASSERT_FALSE(colorRandom.empty());
    ASSERT_FALSE(linesAI.empty());
    EXPECT_EQ(linesAI.back(), "result " + colorRandom + " KingIsDefeated");
    EXPECT_EQ(linesRandom.back(), linesAI.back());
    for (const std::string& line : server.Stop())
        EXPECT_FALSE(line.starts_with("Refused")) << line;
}

}  // namespace
}  // namespace chess::test
