// Whole matches between headless clients over loopback: to a fallen King, with every kind of
// false call refused on the way, to a loss on time, to a player who leaves.
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "data/game_data_loader.h"
#include "match/tests/match_rig.h"
#include "platform/log/log.h"
#include "platform/tasks/task_pool.h"

namespace chess::test {
namespace {

// Plays one full match between two clients with fixed seeds and checks that the result, the boards
// and the ratings agree on both clients and the server.
TEST(MatchGame, TwoClientsPlayToACapturedKingAndAgreeWithTheServersBoard) {
    log::LogCapture logs;
    MatchRig rig;
    rig.Join(40, {.seed = 7});
    rig.Join(41, {.seed = 8});
    rig.StartBoards();
    ASSERT_TRUE(rig.Pump([&] { return rig.AllEnded(); }, 0.02));
    // result() is an optional, so this dereference relies on the assertion above that the match
    // has ended for the clients.
    const MatchResult& result = *rig.clients[0]->client.result();
    EXPECT_EQ(result.gameEndReason, GameEndReason::KingIsDefeated);
    EXPECT_NE(result.loseColor, GameColor::Neither);
    EXPECT_EQ(rig.clients[1]->client.result()->loseColor, result.loseColor);
    EXPECT_GE(rig.manager.moveNumber(), 5) << "a King cannot fall sooner";
    for (auto& c : rig.clients)
        EXPECT_EQ(c->client.board().ToPosition().places,
                  rig.manager.ServerBoard().ToPosition().places);
    // Honest clients must not have a single move refused; a refusal here would mean that a
    // client's board and the server's disagree on the rules or the turn.
    EXPECT_EQ(logs.Count("Refused GameManager.MakeServerMove"), 0u);
    // The loser's rating went down, the winner's up.
    const bool whiteLost = result.loseColor == GameColor::White;
    EXPECT_LT((whiteLost ? result.white : result.black).rate, 1500);
    EXPECT_GT((whiteLost ? result.black : result.white).rate, 1500);
    // Every move was one client's own, timed from its sending to the server's relay of it on
    // the client's clock.
    size_t timed = 0;
    for (auto& c : rig.clients) {
        for (const double seconds : c->client.relayRoundTrips())
            EXPECT_GE(seconds, 0.0);
        timed += c->client.relayRoundTrips().size();
    }
    // The samples of both clients add up to the number of moves, so a move is timed by the client
    // that made it and not by the one that only saw it.
    EXPECT_EQ(timed, static_cast<size_t>(rig.manager.moveNumber()));
}

// The AI gets game data, a clock and a scheduler of its own, apart from those of the server. They
// are declared before the AI, and the AI before the rig that holds its address, so each outlives
// what uses it.
TEST(MatchGame, AgainstTheAIItsSearchAnswersEveryMoveOfThePlayer) {
    log::LogCapture logs;
    GameData aiData;
    LoadGameDataOrExit(aiData);
    ManualClock aiClock;
    Scheduler aiScheduler(aiClock);
    TaskPool tasks(1);
    AI ai(aiData, aiScheduler, tasks, 5);
    MatchRig rig;
    rig.Join(40, {.vsAI = true, .ai = &ai, .seed = 5});
    rig.StartBoards();
    ASSERT_TRUE(rig.Pump([&] { return rig.AllEnded(); }, 0.02));
    EXPECT_EQ(rig.clients[0]->client.result()->gameEndReason, GameEndReason::KingIsDefeated);
    EXPECT_GE(rig.manager.moveNumber(), 5);
    // The AI plays every other move, so its count must reach half of the total, rounded down: 3
    // for a match of 7 moves.
    EXPECT_GE(ai.moveNumber, rig.manager.moveNumber() / 2) << "the AI searched its moves";
    EXPECT_EQ(rig.clients[0]->client.board().ToPosition().places,
              rig.manager.ServerBoard().ToPosition().places);
    for (const std::string& line : logs.Lines())
        EXPECT_FALSE(line.starts_with("Refused")) << line;
}

TEST(MatchGame, EveryFalseCallIsRefusedAndTheGameGoesOn) {
    struct Case {
        MatchCheat cheat;
        std::string reason;
    };
    for (const Case& c :
         {Case{MatchCheat::Illegal, "not a legal move on the server's board"},
          Case{MatchCheat::OutOfTurn, "not the side to move"},
          Case{MatchCheat::FalseClaim, "that King has not fallen on the server's board"},
          Case{MatchCheat::ResignOther, "a player may resign only for its own side"}}) {
        // A new log and rig for each case, so a refusal found below belongs to this cheat.
        log::LogCapture logs;
        MatchRig rig;
        rig.Join(40, {.cheat = c.cheat, .seed = 3});  // White cheats once
        rig.Join(41, {.seed = 4});
        rig.StartBoards();
        ASSERT_TRUE(rig.Pump([&] { return rig.AllEnded(); }, 0.02));
        bool refused = false;
        // The call named after "GameManager." differs between the cheats, so only the start of the
        // line and the reason at its end are compared.
        for (const std::string& line : logs.Lines())
            refused |= line.starts_with("Refused GameManager.") && line.ends_with(c.reason);
        EXPECT_TRUE(refused) << c.reason;
        // The match still ends by a fallen King, so the false claim or the resignation for the
        // other side did not end it.
        EXPECT_EQ(rig.clients[0]->client.result()->gameEndReason, GameEndReason::KingIsDefeated)
            << c.reason;
        for (auto& client : rig.clients)
            EXPECT_EQ(client->client.board().ToPosition().places,
                      rig.manager.ServerBoard().ToPosition().places);
    }
}

// White has the first move and never makes it, so Black cannot move either and only White's time
// runs out.
TEST(MatchGame, AClientThatStopsMovingGetsTheRandomMoveRequestAndLosesOnTime) {
    log::LogCapture logs;
    MatchRig rig(2, 3);
    rig.Join(40, {.isStopMoving = true});  // White never moves
    rig.Join(41);
    rig.StartBoards();
    ASSERT_TRUE(rig.Pump([&] { return rig.AllEnded(); }, 0.25));
    EXPECT_EQ(rig.clients[1]->client.result()->loseColor, GameColor::White);
    // A loss on time is reported with the same reason as a lost connection.
    EXPECT_EQ(rig.clients[1]->client.result()->gameEndReason, GameEndReason::Disconnect);
    EXPECT_EQ(rig.manager.moveNumber(), 0);
    // The request for a random move comes once, not again with each further second of the reserve.
    EXPECT_EQ(rig.clients[0]->client.randomMoveRequests(), 1);
    // Two main seconds, three of reserve, then the tick of the loss.
    EXPECT_GE(rig.server.clock.Now(), 5);
    EXPECT_LT(rig.server.clock.Now(), 7);
}

TEST(MatchGame, APlayerWhoLeavesLosesByDisconnect) {
    MatchRig rig;
    rig.Join(40);
    rig.Join(41, {.quitAfterMoves = 2});  // Black leaves after its second move
    rig.StartBoards();
    ASSERT_TRUE(rig.Pump([&] { return rig.clients[1]->client.WantsToQuit(); }, 0.02));
    // Waits until White has seen four moves, two from each side, so that Black's second move has
    // arrived before its connection is cut.
    ASSERT_TRUE(rig.Pump([&] { return rig.clients[0]->client.movesSeen() >= 4; }, 0.02));
    // Only the connection is stopped, with no resignation sent, so the server must find out for
    // itself that Black is gone.
    rig.clients[1]->node.net.StopClient();
    // Asks only White's client, since Black's is no longer connected to receive the result.
    ASSERT_TRUE(rig.Pump([&] { return rig.clients[0]->client.result().has_value(); }, 0.02));
    EXPECT_EQ(rig.clients[0]->client.result()->loseColor, GameColor::Black);
    EXPECT_EQ(rig.clients[0]->client.result()->gameEndReason, GameEndReason::Disconnect);
}

}  // namespace
}  // namespace chess::test
