// Coming back to a match after a lost connection, end to end inside one test: a match server's
// scene and headless clients (the player objects and the client side of the match the bot and
// the app use), each client reaching the server through its own fault relay. A relay's
// blackout loses that client's connection; the client reconnects by itself, takes its seat back
// with its key, rebuilds its board from the server's moves and plays on, and the game ends
// alike everywhere. A connection that shows no key of the match takes no seat.
#include <gtest/gtest.h>

#include "board/position_text.h"
#include "match/match_client.h"
#include "match/match_server_scene.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"
#include "platform/net/client_reconnect.h"
#include "platform/net/tests/net_test_support.h"
#include "testing/fault_relay.h"
#include "testing/real_time_pump.h"

namespace chess::test {
namespace {

using net::testing::Node;

// One client: its player object, its side of the match, and its way back after a loss.
struct Client {
    Node node;
    GameData gameData;
    LengthSquads squads;
    wire::SceneEndpoints endpoints = wire::AddSceneEndpoints(node.net);
    MatchClient client;
    PlayerSeat seat;
    net::ClientReconnect reconnect{node.scheduler, node.net};
    PlayerScene playerScene{
        gameData, node.scheduler, node.net, &squads, nullptr, nullptr, {}, [this](const Player& p) {
            if (p.Object().IsOwnedHere())
                client.SetPlayerColor(p.Data().gameColor);
        }};
    testing::FaultRelay relay;
    int resumes = 0;

    Client(const std::string& name, uint16_t serverPort, uint64_t seed)
        : client(ServerGameData(), node.scheduler, endpoints, Options(seed)),
          relay(serverPort, {.seed = static_cast<uint32_t>(seed)}) {
        LoadGameDataOrExit(gameData);
        gameData.userData.displayName = name;
        gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalClient;
        gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        gameData.piecesInSquad = ServerGameData().defaultSquad;
        endpoints.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
            [](int32_t, int32_t, int32_t, int32_t) {});
        playerScene.seat = &seat;
        playerScene.reconnect = [this] {
            if (client.result())
                return false;
            if (!reconnect.IsTrying())
                reconnect.Begin("127.0.0.1", relay.Port(), seat.graceSeconds);
            return true;
        };
        client.onResumed = [this] {
            ++resumes;
            reconnect.Done();
        };
        Player::InstallFactory(playerScene);
        node.net.StartClient("127.0.0.1", relay.Port());
    }
    ~Client() { node.net.StopClient(); }
    static MatchClientOptions Options(uint64_t seed) {
        MatchClientOptions options;
        options.seed = seed;
        options.moveDelaySeconds = 0.05;
        return options;
    }
    std::string Position() const { return FormatPositionText(client.board().ToPosition()); }
};

class SeatReconnectTest : public ::testing::Test {
  protected:
    SeatReconnectTest()
        : scene(ServerGameData(), server.scheduler, server.net, nullptr, Settings()) {
        server.net.StartServer("127.0.0.1", 0);
    }
    static MatchServerSceneSettings Settings() {
        MatchServerSceneSettings settings;
        settings.aiThinkingPause = false;
        settings.reconnectSeconds = 20;
        return settings;
    }
    Client& Join(const std::string& name, uint64_t seed) {
        clients.push_back(std::make_unique<Client>(name, server.net.ServerPort(), seed));
        return *clients.back();
    }
    // Every part runs on real time. Ends when `done` holds, or false after a generous bound.
    bool Pump(const std::function<bool()>& done) {
        return testing::PumpInRealTime(done, [&](double step) {
            server.net.Service();
            server.scheduler.AdvanceBy(server.clock, step);
            for (auto& c : clients) {
                c->node.net.Service();
                c->node.scheduler.AdvanceBy(c->node.clock, step);
            }
        });
    }
    // A log line that starts and ends so.
    bool HasLine(const std::string& start, const std::string& end) const {
        for (const std::string& line : logs.Lines())
            if (line.starts_with(start) && line.ends_with(end))
                return true;
        return false;
    }
    bool AllEnded() const {
        for (const auto& c : clients)
            if (!c->client.result())
                return false;
        return true;
    }
    // Loses the connections behind these relays until both sides have noticed, then lets the
    // clients come back; true once each has its seat and its board again.
    bool BlackOutAndComeBack(std::vector<Client*> lost) {
        std::vector<int> before;
        for (Client* c : lost) {
            before.push_back(c->resumes);
            c->relay.Blackout(1.5);
        }
        // Ends early when the game ended meanwhile, which the test then reports.
        return Pump([&] {
            if (scene.Manager().isGameEnded())
                return true;
            for (size_t i = 0; i < lost.size(); ++i)
                if (lost[i]->resumes == before[i])
                    return false;
            return true;
        });
    }

    log::LogCapture logs;
    Node server;
    MatchServerScene scene;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(SeatReconnectTest, ALostPlayerComesBackTwiceAndTheGameEndsAlikeEverywhere) {
    Client& a = Join("A", 11);
    Client& b = Join("B", 12);
    ASSERT_TRUE(Pump([&] { return a.client.movesSeen() >= 4 || AllEnded(); }));
    ASSERT_FALSE(AllEnded()) << "the game must still run when the connection goes";
    ASSERT_FALSE(a.seat.key.empty()) << "the client holds its seat's key";
    const std::string firstKey = a.seat.key;
    ASSERT_TRUE(BlackOutAndComeBack({&a}));
    ASSERT_FALSE(scene.Manager().isGameEnded());
    EXPECT_TRUE(HasLine("Connection ", " lost"));
    EXPECT_TRUE(logs.Contains("The seat of " + std::string(ToName(a.client.playerColor())) +
                              " is kept for 20 s"));
    EXPECT_TRUE(logs.Contains("player away " + std::string(ToName(a.client.playerColor()))));
    // The other client hears that the player is back.
    EXPECT_TRUE(Pump([&] {
        return logs.Contains("player back " + std::string(ToName(a.client.playerColor())));
    }));
    EXPECT_NE(a.seat.key, firstKey) << "a new key comes with the seat";
    // At once again, on the connection it came back on.
    ASSERT_FALSE(AllEnded());
    ASSERT_TRUE(BlackOutAndComeBack({&a}));
    ASSERT_FALSE(scene.Manager().isGameEnded());
    EXPECT_EQ(a.resumes, 2);
    ASSERT_TRUE(Pump([&] { return AllEnded(); }));
    EXPECT_EQ(a.client.result()->loseColor, b.client.result()->loseColor);
    EXPECT_EQ(a.client.result()->gameEndReason, b.client.result()->gameEndReason);
    EXPECT_NE(a.client.result()->gameEndReason, GameEndReason::Disconnect);
    EXPECT_EQ(a.client.movesSeen(), b.client.movesSeen());
    EXPECT_EQ(a.Position(), b.Position());
    // The server's side to move stops at the end; the pieces are the same.
    const std::string server = FormatPositionText(scene.Manager().ServerBoard().ToPosition());
    EXPECT_EQ(a.Position().substr(0, a.Position().rfind(' ')), server.substr(0, server.rfind(' ')));
}

TEST_F(SeatReconnectTest, BothPlayersLostAtOnceBothComeBack) {
    Client& a = Join("A", 21);
    Client& b = Join("B", 22);
    ASSERT_TRUE(Pump([&] { return a.client.movesSeen() >= 4 || AllEnded(); }));
    ASSERT_FALSE(AllEnded());
    ASSERT_TRUE(BlackOutAndComeBack({&a, &b}));
    ASSERT_FALSE(scene.Manager().isGameEnded());
    EXPECT_TRUE(logs.Contains("The seat of White is kept for 20 s"));
    EXPECT_TRUE(logs.Contains("The seat of Black is kept for 20 s"));
    ASSERT_TRUE(Pump([&] { return AllEnded(); }));
    EXPECT_EQ(a.client.result()->loseColor, b.client.result()->loseColor);
    EXPECT_NE(a.client.result()->gameEndReason, GameEndReason::Disconnect);
    EXPECT_EQ(a.Position(), b.Position());
}

TEST_F(SeatReconnectTest, AStrangerTakesNoSeatWhileItsPlayerIsAway) {
    Client& a = Join("A", 31);
    Join("B", 32);
    ASSERT_TRUE(Pump([&] { return a.client.movesSeen() >= 2 || AllEnded(); }));
    ASSERT_FALSE(AllEnded());
    // A's connection goes, and A does not come back in time: it keeps failing.
    a.playerScene.reconnect = [] { return true; };
    a.relay.Blackout(1000);
    ASSERT_TRUE(Pump([&] { return scene.Manager().IsAway(a.client.playerColor()); }));
    // One stranger guesses a key, another announces a new player: both go, the seat stays.
    Client& guess = Join("G", 33);
    guess.seat.key = std::string(32, '0');
    ASSERT_TRUE(Pump([&] { return HasLine("Connection ", " dropped: the seat was refused"); }));
    EXPECT_TRUE(HasLine("Refused the seat asked for by connection ", ": no seat has that key"));
    Client& newcomer = Join("N", 34);
    ASSERT_TRUE(
        Pump([&] { return HasLine("Connection ", " dropped: the match has its players"); }));
    EXPECT_TRUE(scene.Manager().IsAway(a.client.playerColor()));
    EXPECT_EQ(scene.Players().size(), 1u);
    EXPECT_EQ(guess.resumes + newcomer.resumes, 0);
    EXPECT_FALSE(scene.Manager().isGameEnded());
}

}  // namespace
}  // namespace chess::test
