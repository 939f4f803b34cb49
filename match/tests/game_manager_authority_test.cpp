// The server's authority: every refused call is logged with its reason and changes nothing;
// the same calls from the right sender, or when the server's board bears them out, are taken.
#include <gtest/gtest.h>

#include "match/game_manager.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"

namespace chess::test {
namespace {

// GameColor::Black as a number in recorded calls. A recorded GameEnd holds the losing side, 0 for
// Neither, and then the reason: 0 KingIsDefeated, 1 Resign, 2 Draw.
constexpr int kB = 1;

// Calls the GameManager directly with a connection number as the sender, and reads the outcome
// from the log and from the calls FakeHost recorded. `gm` is declared after the scheduler, host
// and backend it is given, so it is destroyed before them.
class AuthorityTest : public ::testing::Test {
  protected:
    // Connection 1 plays White, connection 2 Black.
    void StartTwoPlayers() {
        gm = std::make_unique<GameManager>(TestGameData(), scheduler, host, &backend, 10, 60);
        // The weaker squad plays White: 40 against 41 fixes connection 1 as White.
        host.AddPlayer(1, 40);
        gm->OnNewPlayerConnected();
        host.AddPlayer(2, 41);
        gm->OnNewPlayerConnected();
        // The board is set up only after both players have sent this, and the colours must be
        // fixed first, so both must be connected by now.
        gm->StartBoardGenerating(1);
        gm->StartBoardGenerating(2);
    }
    // Needs a Mark() after the last accepted call, because it compares the number of calls sent
    // since then. Several refusals may follow one Mark().
    void ExpectRefused(const std::string& line) {
        EXPECT_TRUE(logs.Contains(line)) << line;
        EXPECT_EQ(host.calls.size(), callsBefore) << "a refused call sends nothing";
    }
    // Clearing the log keeps a reason logged earlier from satisfying the next check.
    void Mark() {
        callsBefore = host.calls.size();
        logs.Clear();
    }

    ManualClock clock;
    Scheduler scheduler{clock};
    FakeHost host;
    FakeBackend backend{scheduler};
    std::unique_ptr<GameManager> gm;
    log::LogCapture logs;
    size_t callsBefore = 0;
};

TEST_F(AuthorityTest, MovesOutOfTurnIllegalOrFromStrangersAreRefused) {
    StartTwoPlayers();
    struct Case {
        net::ConnectionId sender;
        int sr, sc, tr, tc, random;
        const char* reason;
    };
    // White holds the low rows and Black the high ones. The case with 100 is the very pawn step
    // accepted after the loop, so only its random parameter, one above the range, can be the
    // cause.
    for (const Case c : {
             Case{2, 6, 0, 5, 0, 0, "not the side to move"},
             Case{1, 6, 0, 5, 0, 0, "not the side to move"},  // White's client moves Black
             Case{1, 1, 0, 4, 0, 0, "not a legal move on the server's board"},
             Case{1, 3, 3, 4, 3, 0, "not a legal move on the server's board"},  // empty place
             Case{1, 9, 0, 2, 0, 0, "not a legal move on the server's board"},  // off the board
             Case{1, 1, 0, 2, 0, 100, "randomParameter outside 0..99"},
             Case{7, 1, 0, 2, 0, 0, "not a player of this match"},
         }) {
        Mark();
        gm->MakeServerMove(c.sender, {{c.sr, c.sc}, {c.tr, c.tc}, c.random});
        ExpectRefused("Refused GameManager.MakeServerMove from connection " +
                      std::to_string(c.sender) + ": " + c.reason);
        // White is still to move at number 0, so every case starts from the same position.
        EXPECT_EQ(gm->turnColor(), GameColor::White);
        EXPECT_EQ(gm->moveNumber(), 0);
    }
    // The step refused above from connection 7, and with parameter 100, is taken from White's own
    // connection with 0.
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 0});
    EXPECT_EQ(gm->moveNumber(), 1);
}

TEST_F(AuthorityTest, AMoveBeforeTheBoardIsSetUpIsRefused) {
    gm = std::make_unique<GameManager>(TestGameData(), scheduler, host, &backend, 10, 60);
    host.AddPlayer(1, 40);
    // With one player connected and no StartBoardGenerating sent there is no board yet, although
    // the step would be legal for White later.
    gm->OnNewPlayerConnected();
    Mark();
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 0});
    ExpectRefused(
        "Refused GameManager.MakeServerMove from connection 1: the board is not set "
        "up yet");
}

TEST_F(AuthorityTest, AKingIsDefeatedClaimNeedsTheKingToHaveFallenOnTheServersBoard) {
    StartTwoPlayers();
    Mark();
    // Nobody has moved yet, so both Kings still stand.
    gm->GameEnd(1, GameColor::Black, GameEndReason::KingIsDefeated, 0);
    ExpectRefused(
        "Refused GameManager.GameEnd from connection 1: that King has not fallen on "
        "the server's board");
    EXPECT_FALSE(gm->isGameEnded());

    // White's knight walks to Black's King and takes it while Black pushes a pawn.
    const int moves[][4] = {{0, 1, 2, 2}, {6, 0, 5, 0}, {2, 2, 3, 4}, {5, 0, 4, 0},
                            {3, 4, 5, 3}, {4, 0, 3, 0}, {5, 3, 7, 4}};
    int sender = 1;
    for (const auto& m : moves) {
        gm->MakeServerMove(static_cast<net::ConnectionId>(sender), {{m[0], m[1]}, {m[2], m[3]}, 0});
        // Alternates the two connections: 3 - 1 = 2, then 3 - 2 = 1. White therefore makes moves
        // 1, 3, 5 and 7, the last of them from 5,3 to the King's place at 7,4.
        sender = 3 - sender;
    }
    // Seven accepted moves prove that each step was legal and the King was taken; the claims below
    // depend on it.
    ASSERT_EQ(gm->moveNumber(), 7);
    Mark();
    // Black's King fell, so a claim that names White as the loser stays false even now.
    gm->GameEnd(2, GameColor::White, GameEndReason::KingIsDefeated, 0);
    ExpectRefused(
        "Refused GameManager.GameEnd from connection 2: that King has not fallen on "
        "the server's board");
    // Either client may report the fallen King, the loser's too. The second report of the same end
    // must not send another GameEnd.
    gm->GameEnd(2, GameColor::Black, GameEndReason::KingIsDefeated, 0);
    gm->GameEnd(1, GameColor::Black, GameEndReason::KingIsDefeated, 0);
    EXPECT_EQ(host.Count("GameEnd"), 1u);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kB, 0}}));
}

TEST_F(AuthorityTest, APlayerMayResignOnlyForItsOwnSide) {
    StartTwoPlayers();
    Mark();
    // Connection 1 plays White, so here it tries to resign for its opponent.
    gm->GameEnd(1, GameColor::Black, GameEndReason::Resign, 0);
    ExpectRefused(
        "Refused GameManager.GameEnd from connection 1: a player may resign only for "
        "its own side");
    gm->GameEnd(2, GameColor::Black, GameEndReason::Resign, 0);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kB, 1}}));
}

TEST_F(AuthorityTest, ADrawNeedsTheOtherPlayersOffer) {
    StartTwoPlayers();
    Mark();
    gm->GameEnd(1, GameColor::Neither, GameEndReason::Draw, 0);
    ExpectRefused(
        "Refused GameManager.GameEnd from connection 1: no draw was offered by the "
        "other player");
    gm->OfferDrawServer(1);
    // A new baseline, so that nothing the offer itself sent counts against the refusal.
    Mark();
    // A player's own offer does not entitle it to accept.
    gm->GameEnd(1, GameColor::Neither, GameEndReason::Draw, 0);
    ExpectRefused(
        "Refused GameManager.GameEnd from connection 1: no draw was offered by the "
        "other player");
    // The offer is open and connection 2 could accept it, but a draw must name Neither as the
    // losing side.
    gm->GameEnd(2, GameColor::White, GameEndReason::Draw, 0);
    EXPECT_TRUE(
        logs.Contains("Refused GameManager.GameEnd from connection 2: a draw has no "
                      "losing side"));
    gm->MakeDefaultDrawStatusServer(2);  // declined: the offer is gone
    Mark();
    gm->GameEnd(2, GameColor::Neither, GameEndReason::Draw, 0);
    ExpectRefused(
        "Refused GameManager.GameEnd from connection 2: no draw was offered by the "
        "other player");
    // Both offered: either may accept the other's.
    gm->OfferDrawServer(1);
    gm->OfferDrawServer(2);
    // Connection 1 accepts the offer of connection 2; having made one itself does not stand in the
    // way.
    gm->GameEnd(1, GameColor::Neither, GameEndReason::Draw, 0);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {0, 2}}));
}

TEST_F(AuthorityTest, ClientsCannotEndAGameByDisconnectAndStrangersCannotEndItAtAll) {
    StartTwoPlayers();
    Mark();
    gm->GameEnd(1, GameColor::Black, GameEndReason::Disconnect, 0);
    ExpectRefused(
        "Refused GameManager.GameEnd from connection 1: only the server ends a game "
        "by Disconnect");
    gm->GameEnd(9, GameColor::Black, GameEndReason::Resign, 0);
    ExpectRefused("Refused GameManager.GameEnd from connection 9: not a player of this match");
    gm->OfferDrawServer(9);
    ExpectRefused(
        "Refused GameManager.OfferDrawServer from connection 9: not a player of this "
        "match");
    // For these two calls the test looks for no log line, only that they send nothing and leave
    // the game running.
    gm->MakeDefaultDrawStatusServer(9);
    gm->CheckAIForMoveRpc(9);
    EXPECT_EQ(host.calls.size(), callsBefore);
    EXPECT_FALSE(gm->isGameEnded());
}

TEST_F(AuthorityTest, AdjustTimeAfterPauseOnlyFromThePlayerAgainstTheAIForItsOwnSide) {
    StartTwoPlayers();
    Mark();
    // Two people play here, so the call is refused even though it names the sender's own side.
    gm->AdjustTimeAfterPause(1, 30, GameColor::White);
    ExpectRefused(
        "Refused GameManager.AdjustTimeAfterPause from connection 1: only in a match "
        "against the AI");

    // The host is emptied in place before the new manager is built on it, so the two earlier
    // players do not take part in the match against the AI.
    host = FakeHost{};
    gm = std::make_unique<GameManager>(TestGameData(), scheduler, host, &backend, 10, 60);
    MatchPlayer& p = host.AddPlayer(1, 40);  // White against the AI
    p.vsAI = true;
    p.AIsquad = p.squad;
    // One more than the player's 40, so the person has the weaker squad and plays White.
    p.AIsquadPower = 41;
    gm->OnNewPlayerConnected();
    gm->StartBoardGenerating(1);
    // Twenty seconds is longer than the 10 of main time, so White's clock has run past it before
    // the reserve is noted.
    scheduler.AdvanceBy(clock, 20);
    const int whiteReserve = gm->whiteReserveTime();
    logs.Clear();
    // White has not moved yet, so it is the sender's own turn.
    gm->AdjustTimeAfterPause(1, 20, GameColor::White);
    EXPECT_TRUE(
        logs.Contains("Refused GameManager.AdjustTimeAfterPause from connection 1: not "
                      "the AI's turn"));
    // Passes the turn to the AI, which removes the first ground for refusal; the next call then
    // fails on the side it names.
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 0});
    scheduler.AdvanceBy(clock, 20);
    gm->AdjustTimeAfterPause(1, 20, GameColor::Black);
    EXPECT_TRUE(
        logs.Contains("Refused GameManager.AdjustTimeAfterPause from connection 1: not "
                      "the sender's own side"));
    // Neither refused call, nor the time spent in the AI's turn, may change White's reserve.
    EXPECT_EQ(gm->whiteReserveTime(), whiteReserve);
}

TEST_F(AuthorityTest, StartBoardGeneratingOncePerPlayerAndOnlyOnceColoursAreFixed) {
    gm = std::make_unique<GameManager>(TestGameData(), scheduler, host, &backend, 10, 60);
    host.AddPlayer(1, 40);
    gm->OnNewPlayerConnected();
    Mark();
    // With one player connected there is no second squad to compare, so nobody has a colour yet.
    gm->StartBoardGenerating(1);
    ExpectRefused(
        "Refused GameManager.StartBoardGenerating from connection 1: the colours are "
        "not fixed yet");
    host.AddPlayer(2, 41);
    gm->OnNewPlayerConnected();
    gm->StartBoardGenerating(1);
    Mark();
    gm->StartBoardGenerating(1);
    ExpectRefused(
        "Refused GameManager.StartBoardGenerating from connection 1: already sent by "
        "this player");
    gm->StartBoardGenerating(2);
    // The board went out once, after connection 2 had sent its own call; the repeated call from
    // connection 1 did not stand in for it.
    EXPECT_EQ(host.Count("BothPlayersConnected"), 1u);
}

TEST_F(AuthorityTest, AgainstTheAIItsClientMayAgreeADraw) {
    gm = std::make_unique<GameManager>(TestGameData(), scheduler, host, &backend, 10, 60);
    MatchPlayer& p = host.AddPlayer(1, 40);
    p.vsAI = true;
    p.AIsquad = p.squad;
    p.AIsquadPower = 41;
    gm->OnNewPlayerConnected();
    gm->StartBoardGenerating(1);
    // No offer comes first, unlike between two people: the AI has no connection that could make
    // one, so the single player's word is enough.
    gm->GameEnd(1, GameColor::Neither, GameEndReason::Draw, 0);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {0, 2}}));
}

}  // namespace
}  // namespace chess::test
