// The referee over real loopback connections: server calls reach the GameManager with the
// connection that sent them, so a second client cannot move for the first, and the referee's
// observer calls reach every client.
#include <gtest/gtest.h>

#include "match/game_manager_network.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"
#include "platform/net/tests/net_test_support.h"

namespace chess::test {
namespace {

using net::testing::Node;
using net::testing::PumpUntil;

// A client process that records what the referee sends it. The handlers capture `this`, so an
// instance must stay where it was built.
struct ClientNode {
    Node node;
    // Built from `node.net`, so `node` has to be declared before it.
    wire::SceneEndpoints endpoints = wire::AddSceneEndpoints(node.net);
    std::vector<std::vector<int>> moves;
    // Holds the latest clocks only, whereas `moves` keeps every move in order.
    std::vector<int> clocks;
    int boards = 0;
    std::optional<std::pair<GameColor, GameEndReason>> end;

    ClientNode() {
        endpoints.board.On<wire::board::BothPlayersConnected>(
            [this](const std::vector<PieceType>&, const std::vector<PieceType>&, int32_t, int32_t) {
                // Counted and not just flagged, so that a wait for exactly 1 would not accept a
                // board sent twice.
                ++boards;
            });
        endpoints.board.On<wire::board::MakeObserverMove>(
            [this](GameColor turn, int32_t a, int32_t b, int32_t c, int32_t d, int32_t r) {
                moves.push_back({ToNumber(turn), a, b, c, d, r});
            });
        endpoints.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
            [this](int32_t a, int32_t b, int32_t c, int32_t d) {
                clocks = {a, b, c, d};
            });
        endpoints.sceneManager.On<wire::scene_manager::GameEnd>(
            [this](GameColor lose, GameEndReason reason, const GameEndPlayerInfo&,
                   const GameEndPlayerInfo&) {
                end = {lose, reason};
            });
    }
};

TEST(GameManagerNetwork, ServerCallsCarryTheirSenderAndObserverCallsReachEveryClient) {
    Node server;
    ASSERT_TRUE(server.net.StartServer("127.0.0.1", 0));
    const wire::SceneEndpoints endpoints = wire::AddSceneEndpoints(server.net);
    // The pointers keep each MatchPlayer at a fixed address while the vector grows, since the host
    // hands out raw pointers to them.
    std::vector<std::unique_ptr<MatchPlayer>> players;
    int quits = 0;
    GameManagerNetwork host(endpoints,
                            {[&] {
                                 // Built afresh on every request, so players added after the host
                                 // was made are seen too.
                                 std::vector<MatchPlayer*> list;
                                 for (auto& p : players)
                                     list.push_back(p.get());
                                 return list;
                             },
                             nullptr},
                            [&] { ++quits; });
    GameManager manager(TestGameData(), server.scheduler, host, nullptr, 10, 60);
    // The manager needs the host to be constructed, and the host needs the manager to pass
    // incoming calls on, so the second link is made afterwards. Detach() undoes it at the end,
    // before the manager is destroyed.
    host.Attach(manager);

    ClientNode white, black;
    ASSERT_TRUE(white.node.net.StartClient("127.0.0.1", server.net.ServerPort()));
    // Waiting for the first client before the second one starts makes Connections()[0] the white
    // client and Connections()[1] the black one.
    ASSERT_TRUE(PumpUntil({&server.net, &white.node.net}, [&] {
        return server.net.Connections().size() == 1 && white.node.net.IsClient();
    }));
    ASSERT_TRUE(black.node.net.StartClient("127.0.0.1", server.net.ServerPort()));
    ASSERT_TRUE(PumpUntil({&server.net, &black.node.net}, [&] {
        return server.net.Connections().size() == 2 && black.node.net.IsClient();
    }));
    // The players as their clients announced them: the first connection's squad is weaker.
    for (size_t i = 0; i < 2; ++i) {
        // Serves only to build a player with a usable squad; the copy is kept and the fake goes
        // with the iteration. Powers 40 and 41 make the first connection White.
        FakeHost shape;
        players.push_back(std::make_unique<MatchPlayer>(
            shape.AddPlayer(server.net.Connections()[i], 40 + static_cast<int>(i))));
        manager.OnNewPlayerConnected();
    }
    white.endpoints.gameManager.Send<wire::game_manager::StartBoardGenerating>();
    black.endpoints.gameManager.Send<wire::game_manager::StartBoardGenerating>();
    auto all = {&server.net, &white.node.net, &black.node.net};
    // All three layers are pumped: the server has to receive both requests before it sends the
    // board, and each client has to receive it.
    ASSERT_TRUE(PumpUntil(all, [&] { return white.boards == 1 && black.boards == 1; }));
    // Main and reserve time, White first. The manager was given 10 and 60; White is to move and
    // already one down, while Black's clock is untouched.
    EXPECT_EQ(white.clocks, (std::vector<int>{9, 60, 10, 60}));

    log::LogCapture logs;
    // A legal-looking pawn step for Black, sent while White is to move.
    black.endpoints.gameManager.Send<wire::game_manager::MakeServerMove>(6, 0, 5, 0, 0);
    white.endpoints.gameManager.Send<wire::game_manager::MakeServerMove>(1, 0, 2, 0, 17);
    ASSERT_TRUE(PumpUntil(all, [&] { return black.moves.size() == 1; }));
    // The first number is the side to move next, 1 for Black, followed by the two places and the
    // random parameter 17 as White sent it.
    EXPECT_EQ(black.moves[0], (std::vector<int>{1, 1, 0, 2, 0, 17}));
    // The call carries no sender among its arguments; the number in the log is that of the
    // connection it came in on.
    EXPECT_TRUE(logs.Contains("Refused GameManager.MakeServerMove from connection " +
                              std::to_string(server.net.Connections()[1]) +
                              ": not the side to move"));

    black.endpoints.gameManager.Send<wire::game_manager::GameEnd>(GameColor::Black,
                                                                  GameEndReason::Resign, 0);
    // The resignation comes from one client, but both must hear of the end.
    ASSERT_TRUE(PumpUntil(all, [&] { return white.end && black.end; }));
    EXPECT_EQ(white.end->first, GameColor::Black);
    EXPECT_EQ(white.end->second, GameEndReason::Resign);
    // The manual clock must be moved on for the delayed quit to run; after 60 seconds it has run
    // exactly once.
    server.scheduler.AdvanceBy(server.clock, 60);
    EXPECT_EQ(quits, 1);
    host.Detach();
}

// A tutorial board inside the player's app: the in-app server asks for the board itself, as a
// server call of its own client, and that client builds it.
TEST(GameManagerNetwork, ATutorialBoardInsideTheAppIsStartedByTheServersOwnClient) {
    // One node is server and client at once, so pumping its single layer moves both ends.
    Node app;
    ASSERT_TRUE(app.net.StartServer("127.0.0.1", 0));
    ASSERT_TRUE(app.net.StartClient("127.0.0.1", app.net.ServerPort()));
    ASSERT_TRUE(PumpUntil({&app.net}, [&] { return app.net.Connections().size() == 1; }));
    const wire::SceneEndpoints endpoints = wire::AddSceneEndpoints(app.net);
    FakeHost shape;
    MatchPlayer player = shape.AddPlayer(app.net.Connections()[0], 10);
    // Set before the player is announced to the manager below, which starts a tutorial board
    // because of it.
    player.tutorialStage = TutorialStage::Stage4x8_2;
    GameManagerNetwork host(endpoints,
                            {[&] { return std::vector<MatchPlayer*>{&player}; }, nullptr}, nullptr);
    GameManager manager(TestGameData(), app.scheduler, host, nullptr, 10, 60);
    host.Attach(manager);
    std::optional<std::pair<int, int>> board;
    // Registered on the endpoints the server itself uses, since its own client lives in the same
    // process, and before the player is announced, so the board finds its handler.
    endpoints.board.On<wire::board::BothPlayersConnected>([&](const std::vector<PieceType>& white,
                                                              const std::vector<PieceType>&,
                                                              int32_t rows, int32_t columns) {
        EXPECT_EQ(white.size(), 4u);
        board = {rows, columns};
    });
    // The test sends no StartBoardGenerating itself; announcing the player must be enough to bring
    // the board.
    manager.OnNewPlayerConnected();
    ASSERT_TRUE(PumpUntil({&app.net}, [&] { return board.has_value(); }));
    // Four columns, matching the squad of four checked in the handler.
    EXPECT_EQ(board->second, 4);
    host.Detach();
}

}  // namespace
}  // namespace chess::test
