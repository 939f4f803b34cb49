// The headless match server's scene keeps to its one match: connections after the end, beyond
// the match's players, silent ones and (hosted) those of non-members go, and the players of
// the match still get in.
#include "match/match_server_scene.h"

#include <gtest/gtest.h>

#include "match/tests/match_fakes.h"
#include "platform/log/log.h"
#include "platform/net/tests/net_test_support.h"

namespace chess::test {
namespace {

using net::testing::Node;

// One app connecting to the server: its player object announces `account`.
struct App {
    Node node;
    GameData gameData;
    LengthSquads squads;
    wire::SceneEndpoints endpoints = wire::AddSceneEndpoints(node.net);
    PlayerScene playerScene{gameData, node.scheduler, node.net, &squads, nullptr, nullptr, {}, {}};
    // With announces false no player factory is installed, so the connection stays silent. A test
    // can then change gameData and install the factory itself before it pumps.
    explicit App(const std::string& account, bool announces = true) {
        gameData.userData.displayName = account;
        gameData.userData.backendId = account;
        gameData.gamePlayParameters.sessionID = "S-1";
        gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalClient;
        gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        // The hosted tests store no squad for their accounts, so the announced squad has to be the
        // new player's one to be admitted.
        gameData.piecesInSquad = ServerGameData().newPlayerSquad;
        if (announces)
            Player::InstallFactory(playerScene);
    }
    // The body runs before the members are destroyed, so the client stops while playerScene and
    // endpoints, which its player object uses, still exist.
    ~App() { node.net.StopClient(); }
};

// The server and its apps run on one thread and talk over loopback. Nothing arrives until Pump
// services both ends, so a test connects, pumps until a condition holds and then looks at the
// scene or the log.
class MatchServerSceneTest : public ::testing::Test {
  protected:
    // Port 0 lets the system choose a free port, which Connect reads back with ServerPort().
    explicit MatchServerSceneTest(MatchBackend* backend = nullptr)
        : scene(gameData, server.scheduler, server.net, backend, {}) {
        server.net.StartServer("127.0.0.1", 0);
    }
    // This only starts connecting; the handshake and the announcement happen in Pump. The returned
    // reference stays valid as more apps connect, because the vector holds pointers. The tests
    // rely on connections being numbered from 1 in the order they are made.
    App& Connect(const std::string& account, bool announces = true) {
        apps.push_back(std::make_unique<App>(account, announces));
        apps.back()->node.net.StartClient("127.0.0.1", server.net.ServerPort());
        return *apps.back();
    }
    // The condition is checked before each round and once more after the last, so a test that
    // fails ends after 20000 rounds instead of hanging. Timeouts need an explicit AdvanceBy from
    // the test.
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done())
                return true;
            server.net.Service();
            server.scheduler.RunFrame();
            for (auto& app : apps) {
                app->node.net.Service();
                app->node.scheduler.RunFrame();
            }
        }
        return done();
    }
    bool Connected(const App& app) const { return app.node.net.IsClient(); }
    // A client that is still connecting is not connected yet, but it is not gone either, so both
    // flags must be clear.
    bool Gone(const App& app) const {
        return !app.node.net.IsClient() && !app.node.net.IsClientConnecting();
    }
    size_t Counted() { return scene.Players().size(); }

    // The members are destroyed from the bottom up: the apps stop their clients first, then the
    // scene goes, then the server it refers to, and the log capture last.
    log::LogCapture logs;
    Node server;
    GameData& gameData = ServerGameData();
    MatchServerScene scene;
    std::vector<std::unique_ptr<App>> apps;
};

TEST_F(MatchServerSceneTest, NoPlayerIsTakenAfterTheEndOfTheMatch) {
    App& a = Connect("A");
    Connect("B");
    ASSERT_TRUE(Pump([&] { return Counted() == 2; }));
    // One of the two players leaving is what ends this match.
    a.node.net.StopClient();
    ASSERT_TRUE(Pump([&] { return scene.Manager().isGameEnded(); }));
    // Taken before the late connections, so that an increase can only come from them.
    const size_t boards = logs.Count("OnNewPlayerConnected");

    // Two late apps, as many as the match had players, so that a server that took them would have
    // enough for another match. They are connections 3 and 4 after A and B.
    App& c = Connect("C");
    App& d = Connect("D");
    ASSERT_TRUE(Pump([&] { return Gone(c) && Gone(d); }));
    EXPECT_TRUE(logs.Contains("Connection 3 dropped: the match has ended"));
    EXPECT_TRUE(logs.Contains("Connection 4 dropped: the match has ended"));
    EXPECT_EQ(logs.Count("OnNewPlayerConnected"), boards) << "no second match begins";
    // Two players less the one who left.
    EXPECT_EQ(Counted(), 1u);
}

TEST_F(MatchServerSceneTest, AConnectionBeyondThePlayersOfTheMatchIsDropped) {
    Connect("A");
    Connect("B");
    ASSERT_TRUE(Pump([&] { return Counted() == 2; }));
    App& c = Connect("C");
    ASSERT_TRUE(Pump([&] { return Gone(c); }));
    EXPECT_TRUE(logs.Contains("Connection 3 dropped: the match has its players"));
    EXPECT_EQ(Counted(), 2u);
    EXPECT_FALSE(scene.Manager().isGameEnded()) << "the match goes on";
}

TEST_F(MatchServerSceneTest, AgainstTheAIASecondConnectionIsDropped) {
    App& a = Connect("A");
    // The announcement is made during Pump, so changing the mode after Connect still reaches it.
    a.gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalvsAI;
    ASSERT_TRUE(Pump([&] { return Counted() == 1; }));
    App& b = Connect("B");
    ASSERT_TRUE(Pump([&] { return Gone(b); }));
    EXPECT_TRUE(logs.Contains("Connection 2 dropped: the match has its player"));
}

TEST_F(MatchServerSceneTest, AConnectionThatAnnouncesNoPlayerIsDroppedInTime) {
    App& silent = Connect("silent", false);
    // Waits for both ends, so that the server has begun to count the silent time before its clock
    // moves.
    ASSERT_TRUE(Pump([&] { return scene.Gate().Silent().size() == 1 && Connected(silent); }));
    server.scheduler.AdvanceBy(server.clock, GateSettings{}.announceSeconds - 0.5);
    // The condition never holds, so this runs the full number of rounds and gives a premature drop
    // time to reach the client.
    Pump([&] { return false; });
    EXPECT_TRUE(Connected(silent)) << "a few seconds are allowed";
    // Half a second was left, so one more second puts the connection half a second past the limit.
    server.scheduler.AdvanceBy(server.clock, 1);
    ASSERT_TRUE(Pump([&] { return Gone(silent); }));
    EXPECT_TRUE(logs.Contains("Connection 1 dropped: no player announced in time"));
}

TEST_F(MatchServerSceneTest, SilentConnectionsCannotFillTheServer) {
    const size_t limit = GateSettings{}.maxSilent;
    // Three more than may wait, so three must go before the count settles at the limit.
    for (size_t i = 0; i < limit + 3; ++i)
        Connect("silent" + std::to_string(i), false);
    ASSERT_TRUE(Pump([&] { return server.net.Connections().size() == limit; }));
    EXPECT_EQ(scene.Gate().Silent().size(), limit);
    // The first connection is among the dropped, so a newcomer takes the place of one that has
    // waited and is not itself turned away.
    EXPECT_EQ(logs.Count("Connection 1 dropped: too many connections wait for their announcement"),
              1u);
    // The silent connections still fill the limit here, and both players must get in all the same.
    Connect("A");
    Connect("B");
    ASSERT_TRUE(Pump([&] { return Counted() == 2; }));
}

class HostedSceneTest : public MatchServerSceneTest {
  protected:
    // The base class is built before backend, so only its address exists at this point. The base
    // constructor and the scene's may store the pointer but must not call through it.
    HostedSceneTest() : MatchServerSceneTest(&backend) {}
    // The scene outlives this class's members and ends its match when its server stops, which
    // reaches the backend: stop it while the backend is still there.
    ~HostedSceneTest() override { server.net.StopServer(); }
    Node backendNode;
    FakeBackend backend{server.scheduler};
};

TEST_F(HostedSceneTest, NonMembersAreDroppedAtOnceSoSquattersCannotKeepThePlayersOut) {
    // The keys are session and account; S-1 is the session each App announces.
    backend.members["S-1/A"] = backend.members["S-1/B"] = true;
    // As many squatters as the server has slots, in waves that the silent limit lets in.
    const size_t slots = server.net.Settings().maxConnections;
    const size_t wave = GateSettings{}.maxSilent;
    for (size_t first = 0; first < slots; first += wave) {
        std::vector<App*> squatters;
        for (size_t i = first; i < std::min(slots, first + wave); ++i)
            squatters.push_back(&Connect("squatter" + std::to_string(i)));
        // Each wave has to be gone before the next one connects. Otherwise the silent limit would
        // drop some of them for another reason, and the count of refusals below would fall short
        // of slots.
        ASSERT_TRUE(Pump([&] {
            return std::all_of(squatters.begin(), squatters.end(),
                               [&](App* s) { return Gone(*s); });
        }));
    }
    size_t refused = 0;
    // The lines differ in their connection number, so only the ending is compared.
    for (const std::string& line : logs.Lines())
        refused += line.ends_with(" dropped: the player was refused");
    EXPECT_EQ(refused, slots);
    EXPECT_EQ(Counted(), 0u);
    App& a = Connect("A");
    App& b = Connect("B");
    ASSERT_TRUE(Pump([&] { return Counted() == 2; }));
    EXPECT_TRUE(Connected(a) && Connected(b));
}

TEST_F(HostedSceneTest, AMemberWhoseSquadIsNotTheStoredOneIsDropped) {
    backend.members["S-1/A"] = true;
    // The factory is held back until the squad is replaced, so that the announcement carries the
    // changed squad.
    App& a = Connect("A", false);
    a.gameData.piecesInSquad = PiecesAmount{};
    a.gameData.piecesInSquad.pieceTypeAmount[PieceType::King] = 1;
    a.gameData.piecesInSquad.pieceTypeAmount[PieceType::Queen] = 7;
    Player::InstallFactory(a.playerScene);
    ASSERT_TRUE(Pump([&] { return Gone(a); }));
    EXPECT_TRUE(
        logs.Contains("Refused the player of connection 1: account A: the announced squad "
                      "is not the stored one"));
    EXPECT_TRUE(logs.Contains("Connection 1 dropped: the player was refused"));
    EXPECT_EQ(Counted(), 0u);
}

TEST_F(HostedSceneTest, OneAccountCannotTakeBothPlacesOfTheMatch) {
    backend.members["S-1/A"] = backend.members["S-1/B"] = true;
    App& first = Connect("A");
    ASSERT_TRUE(Pump([&] { return Counted() == 1; }));
    // Same account and same session from a second connection: membership alone would let it in.
    App& again = Connect("A");
    ASSERT_TRUE(Pump([&] { return Gone(again); }));
    EXPECT_TRUE(logs.Contains("Connection 2 dropped: the account plays in this match already"));
    // The refused connection must not have used up the second place.
    Connect("B");
    ASSERT_TRUE(Pump([&] { return Counted() == 2; }));
    EXPECT_TRUE(Connected(first));
}

}  // namespace
}  // namespace chess::test
