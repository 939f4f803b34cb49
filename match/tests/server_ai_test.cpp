// Against the AI on a match server, the server plays the AI's side: it builds the AI's squad,
// searches and sends the AI's moves after the thinking pause, refuses the client's moves for
// that side, and answers draws for the AI.
#include "match/server_ai.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "match/game_manager.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"

namespace chess::test {
namespace {

class ServerAITest : public ::testing::Test {
  protected:
    ServerAITest() {
        LoadGameDataOrExit(gameData);
        gm.PlayAIOnServer(ai);
        MatchPlayer& p = host.AddPlayer(1, 40);
        p.vsAI = true;
        p.stock = p.squad;
        p.AIsquad = {PieceType::King};  // what a cheating client would claim
        p.AIsquadPower = 0;
        gm.OnNewPlayerConnected();
        gm.StartBoardGenerating(1);
        player = host.players[0]->gameColor;
    }
    // Runs frames (the search answers from its worker) until `done`, with a generous bound.
    bool RunUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            scheduler.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The player's pawn push on its own side.
    BoardMove PlayerPawnMove(int column) const {
        return player == GameColor::White ? BoardMove{{1, column}, {2, column}, 5}
                                          : BoardMove{{6, column}, {5, column}, 5};
    }
    // Lets the AI play its turn: the search, then its pause.
    void AITurn() {
        const size_t moves = host.Count("MakeObserverMove");
        ASSERT_TRUE(RunUntil([&] { return !ai.IsSearching(); }));
        scheduler.AdvanceBy(clock, 9);
        ASSERT_EQ(host.Count("MakeObserverMove"), moves + 1);
    }

    ManualClock clock;
    Scheduler scheduler{clock};
    GameData gameData;
    FakeHost host;
    ServerAI ai{gameData, scheduler, 11};
    GameManager gm{gameData, scheduler, host, nullptr, 10, 60};
    GameColor player = GameColor::Neither;
    log::LogCapture logs;
};

TEST_F(ServerAITest, TheServerBuildsTheAIsSquadAndPlaysItsMovesAfterAPause) {
    const MatchPlayer& p = *host.players[0];
    EXPECT_EQ(p.AIsquad, host.boardSquads[gm.AIColor() == GameColor::White ? 0 : 1]);
    EXPECT_EQ(std::count(p.AIsquad.begin(), p.AIsquad.end(), PieceType::King), 1);
    EXPECT_GT(p.AIsquad.size(), 1u) << "the client's claimed AI squad is not taken";
    EXPECT_EQ(p.AIsquadPower, ai.SquadPower(p.AIsquad));
    EXPECT_EQ(p.squadPower, ai.SquadPower(p.squad)) << "the client's claimed power is not taken";
    ASSERT_NE(player, GameColor::Neither);

    gm.CheckAIForMoveRpc(1);
    if (gm.turnColor() == player) {
        gm.MakeServerMove(1, PlayerPawnMove(0));
        ASSERT_EQ(host.Count("MakeObserverMove"), 1u);
    }
    // The search comes back; the move waits for the thinking pause (at least one second).
    ASSERT_TRUE(RunUntil([&] { return !ai.IsSearching(); }));
    const size_t before = host.Count("MakeObserverMove");
    scheduler.AdvanceBy(clock, 0.9);
    EXPECT_EQ(host.Count("MakeObserverMove"), before);
    scheduler.AdvanceBy(clock, 8.1);
    EXPECT_EQ(host.Count("MakeObserverMove"), before + 1);
    EXPECT_EQ(gm.turnColor(), player);
    const RecordedCall& aiMove = *host.Last("MakeObserverMove");
    EXPECT_EQ(aiMove.values.back(), 0) << "the AI's moves carry randomParameter 0";
    EXPECT_EQ(host.Count("DoAIMoveLikeHuman"), 0u) << "no client is asked to play the AI";

    // The player plays on, and the AI answers again.
    gm.MakeServerMove(1, PlayerPawnMove(7));
    AITurn();
    EXPECT_EQ(gm.moveNumber(), player == GameColor::White ? 4 : 3);
}

TEST_F(ServerAITest, TheClientMayNotMoveForTheAIOrAskForItTwice) {
    if (gm.turnColor() == player)
        gm.MakeServerMove(1, PlayerPawnMove(0));
    gm.CheckAIForMoveRpc(1);
    // While the AI thinks, the client tries the AI's move itself and asks again and again.
    const BoardMove aiPawn = gm.AIColor() == GameColor::White ? BoardMove{{1, 3}, {2, 3}, 0}
                                                              : BoardMove{{6, 3}, {5, 3}, 0};
    const size_t moves = host.Count("MakeObserverMove");
    gm.MakeServerMove(1, aiPawn);
    EXPECT_TRUE(
        logs.Contains("Refused GameManager.MakeServerMove from connection 1: the AI's "
                      "side is played by the server"));
    EXPECT_EQ(host.Count("MakeObserverMove"), moves);
    for (int i = 0; i < 5; ++i)
        gm.CheckAIForMoveRpc(1);
    gm.AdjustTimeAfterPause(1, 30, player);
    EXPECT_TRUE(
        logs.Contains("Refused GameManager.AdjustTimeAfterPause from connection 1: the "
                      "AI's side is played by the server"));
    AITurn();
    scheduler.AdvanceBy(clock, 20);
    EXPECT_EQ(host.Count("MakeObserverMove"), moves + 1) << "one move for one turn";
}

TEST_F(ServerAITest, ADrawAgainstTheServersAINeedsTheAIsWord) {
    gm.GameEnd(1, GameColor::Neither, GameEndReason::Draw, 0);
    EXPECT_TRUE(
        logs.Contains("Refused GameManager.GameEnd from connection 1: the AI has neither "
                      "offered nor agreed to a draw"));
    EXPECT_FALSE(gm.isGameEnded());
    // An AI that has searched fewer than ten times never agrees: the offer is relayed and
    // nothing else happens.
    ASSERT_FALSE(ai.IsAgreeWithDraw());
    gm.OfferDrawServer(1);
    EXPECT_EQ(host.Count("OfferDrawObserver"), 1u);
    scheduler.AdvanceBy(clock, 5);
    EXPECT_FALSE(gm.isGameEnded());
    // Resigning stays the player's own right.
    gm.GameEnd(1, player, GameEndReason::Resign, 0);
    EXPECT_TRUE(gm.isGameEnded());
}

}  // namespace
}  // namespace chess::test
