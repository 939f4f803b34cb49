/*
 * Drives the AI on a real Board while a FakeMatch supplies the turn and records every draw offer
 * and move it is sent. Searches run on a pool thread, but their results reach the AI only when a
 * test runs a scheduler frame, so a test can change the match between the start of a search and
 * the handling of its result. Load has to come before any search, as it gives the AI its board and
 * match. Many tests then write the AI's fields directly to set up a history of scores or move
 * numbers.
 */
#include "ai/ai.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "ai/tests/fake_match.h"
#include "ai/tests/position_builder.h"
#include "ai/tests/test_values.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

using testing::FakeMatch;
using testing::MakePosition;
using testing::PieceAt;
using testing::SentMove;
using P = PieceType;
constexpr GameColor W = GameColor::White;
constexpr GameColor B = GameColor::Black;

class AITest : public ::testing::Test {
  protected:
    AITest() {
        data.allPieceTypeParameters = testing::TestPieceValues();
        data.mainData.tutorialStage = TutorialStage::TutorialPassed;
        // The AI keeps using this data, and the lambda reads wallClock at each call, so tests
        // change stage, rating or time after construction simply by writing the fields.
        ai = std::make_unique<AI>(data, scheduler, pool, 3, [this] { return wallClock; });
    }
    // The AI plays White against a Black player; White to move.
    void Load(const std::vector<PieceAt>& pieces, GameColor turn = W) {
        // A failed ASSERT leaves only Load; the calling test goes on.
        ASSERT_TRUE(board.LoadPosition(MakePosition(pieces, 8, 8, turn), B));
        match.turn = turn;
        match.player = B;
        ai->Initialize(board, match);
        ai->AIrate = 2000;  // at or above the limit: always the deeper search of the band
        ai->rateLimit = 2000;
        // With both ends of the band at 1 the choice cannot vary, so the expected scores are those
        // of the best single move.
        ai->minDepth = 1;
        ai->maxDepth = 1;
    }
    // Runs frames until the worker's result is back.
    void WaitForSearch() {
        // The manual clock stands still in this loop, so a pause before a move does not run out
        // here.
        while (ai->IsSearching())
            scheduler.RunFrame();
    }

    GameData data;
    ManualClock clock;
    Scheduler scheduler{clock};
    // One worker keeps the order of tasks fixed, which the last test needs to know that its search
    // has finished.
    TaskPool pool{1};
    Board board{data, Board::kNoTapsSeed};
    FakeMatch match;
    // In microseconds. The minute between draw offers is measured on this time, while the pause
    // before a move runs on `clock`.
    DateTime wallClock{1'700'000'000'000'000};
    // Declared last, so it is destroyed first, while the data, scheduler, pool, board and match it
    // was given still exist.
    std::unique_ptr<AI> ai;
};

// A White Rook that can take a Black Queen or a Black Knight.
const std::vector<PieceAt> kTwoCaptures = {{0, 0, P::Rook, W},
                                           {5, 0, P::Queen, B},
                                           {0, 4, P::Knight, B},
                                           {7, 7, P::King, B},
                                           {1, 7, P::King, W}};

TEST_F(AITest, InitializeTakesTheOtherSide) {
    data.userData.isTest = true;
    Load(kTwoCaptures);
    EXPECT_EQ(ai->myGameColor(), W);
    EXPECT_TRUE(ai->isCanContinue);
    EXPECT_TRUE(ai->isTest);
    EXPECT_EQ(ai->moveNumber, 0);
    // The board is not loaded again: the AI's side follows from the match's player colour alone.
    match.player = W;
    ai->Initialize(board, match);
    EXPECT_EQ(ai->myGameColor(), B);
}

TEST_F(AITest, RateAndDepthBands) {
    data.mainData.tutorialStage = TutorialStage::Stage8x8;
    data.gamePlayParameters.rateLimit = 3000;
    EXPECT_EQ(ai->AIRate(), 400);
    EXPECT_EQ(ai->minDepth, 0);
    EXPECT_EQ(ai->maxDepth, 1);
    data.mainData.tutorialStage = TutorialStage::TutorialPassed;
    data.userData.rate = 1520;
    data.gamePlayParameters.rateLimit = 1450;
    Load(kTwoCaptures);
    // The draw lies between 1470 and 1570, all above the limit of 1450, so the cap gives 1450 each
    // time. That rate falls in the band {2, 3}, and a rate at the limit takes the deeper end, 3.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ai->AIRate(), 1450);
        EXPECT_EQ(ai->ChoosenDepth(), 3);
    }
}

TEST_F(AITest, PositionValue) {
    // A pawn on its own row 6 counts 8 above row 5's 5; the Princess (44) gets no bonus; the
    // Knight on [3, 3] gets 3; Black's view is the negative of White's.
    Load({{6, 0, P::Pawn, W}, {2, 0, P::Pawn, B}, {3, 3, P::Knight, W}, {4, 4, P::Princess, B}});
    // Row 2 is row 5 counted from Black's side (7 - 2). The sum is 18 - 15 + 33 - 44 = -8.
    EXPECT_EQ(ai->PositionValue(W), (10 + 8) - (10 + 5) + (30 + 3) - 44);
    EXPECT_EQ(ai->PositionValue(B), -ai->PositionValue(W));
    // On the last row the Pawn counts 100 in all, its base value of 10 included.
    Load({{7, 0, P::Pawn, W}});
    EXPECT_EQ(ai->PositionValue(W), 100);
}

TEST_F(AITest, DepthOneTakesTheMostValuablePiece) {
    Load(kTwoCaptures);
    const auto [score, moves] = ai->SearchBestMoves(1);
    ASSERT_EQ(moves.size(), 1u);
    // Moves point at the board's own places, so addresses are compared, not coordinates.
    EXPECT_EQ(moves[0].startPlace, &board.PlaceAt(0, 0));
    EXPECT_EQ(moves[0].targetPlace, &board.PlaceAt(5, 0));
    EXPECT_EQ(score, ai->PositionValue(W) + 90);  // the Queen; a Rook (50) has no place bonus
}

TEST_F(AITest, DepthZeroMovesAtRandomWithARandomScore) {
    Load(kTwoCaptures);
    const size_t legal = ai->GenerateLegalMoves(W).size();
    std::set<std::pair<int, int>> targets;
    for (int i = 0; i < 200; ++i) {
        const auto [score, moves] = ai->SearchBestMoves(0);
        ASSERT_GE(score, 0);
        ASSERT_LT(score, 1000);
        ASSERT_EQ(moves.size(), 1u);
        targets.insert(
            {moves[0].targetPlace->positionNumber, moves[0].targetPlace->positionSymbol});
    }
    // Targets are counted rather than moves, so two moves onto one place count once. The bar of
    // half the legal moves leaves room for that and for places that 200 draws happen to miss.
    EXPECT_GT(targets.size(), legal / 2);
}

TEST_F(AITest, TestAccountMovesAtOnceAndBreaksTiesAtRandom) {
    // Two Rooks can each take one of two equal Knights: four best moves of equal score.
    data.userData.isTest = true;
    const std::vector<PieceAt> ties = {{0, 0, P::Rook, W},
                                       {0, 7, P::Rook, W},
                                       {7, 0, P::Knight, B},
                                       {7, 7, P::Knight, B},
                                       {3, 3, P::King, W}};
    std::set<std::vector<int>> sent;
    // If the two best moves are equally likely, the chance that forty runs show only one of them
    // is 2 * 0.5^40, about two in a million million.
    for (int i = 0; i < 40; ++i) {
        Load(ties);
        match.sent.clear();
        ai->DoAIMoveLikeHuman();
        ASSERT_EQ(match.sent.size(), 1u);  // no pause, no worker
        const SentMove m = match.sent[0];
        EXPECT_EQ(m.randomParameter, 0);
        EXPECT_EQ(m.targetRow, 7);
        sent.insert({m.startRow, m.startColumn, m.targetRow, m.targetColumn});
    }
    EXPECT_EQ(sent.size(), 2u);  // each Rook takes the Knight above it
    // Each Load sets the move number back to 0, so all forty searches file their score under key
    // 1.
    EXPECT_EQ(ai->moveScores.size(), 1u);
}

TEST_F(AITest, SearchOnAWorkerThenDrawOfferThenThePause) {
    Load(kTwoCaptures);
    for (int key = 1; key <= 6; ++key)
        ai->moveScores[key] = 5;  // six equal scores before this search
    // The coming search is the seventh: it raises the number to 7 and files its score under key 7,
    // beside the six put in above.
    ai->moveNumber = 6;
    match.reserve = 300;
    // Taken before the search starts, from the position it will search: the Rook takes the Queen,
    // worth 90.
    const int32_t expectedScore = ai->PositionValue(W) + 90;
    ai->DoAIMoveLikeHuman();
    EXPECT_TRUE(ai->IsSearching());
    EXPECT_TRUE(board.input().isSearchRunning());
    WaitForSearch();
    EXPECT_FALSE(board.input().isSearchRunning());
    EXPECT_EQ(ai->moveNumber, 7);
    EXPECT_GE(ai->waitingTimeMainThread(), 1);  // a uniform draw from 1 to the move number
    EXPECT_LE(ai->waitingTimeMainThread(), 6);
    // The offer goes out as soon as the result is handled, while the move itself still waits for
    // the pause.
    ASSERT_EQ(match.events.size(), 1u);
    EXPECT_STREQ(match.events[0], "draw offer");
    EXPECT_EQ(ai->lastDrawOffer, wallClock);
    EXPECT_TRUE(match.sent.empty());  // the pause
    // The extra 0.01 puts the clock just past the end of the pause.
    scheduler.AdvanceBy(clock, ai->waitingTimeMainThread() + 0.01);
    ASSERT_EQ(match.sent.size(), 1u);
    EXPECT_EQ(match.sent[0], (SentMove{0, 0, 5, 0, 0}));
    EXPECT_EQ(ai->moveScores.at(7), expectedScore);
}

TEST_F(AITest, DrawOfferNeverTwiceInAMinuteNorInTheTutorial) {
    Load(kTwoCaptures);
    data.userData.isTest = true;
    // Load ran before the account was marked as a test account, so the AI's own flag is set by
    // hand.
    ai->isTest = true;
    for (int key = 1; key <= 8; ++key)
        ai->moveScores[key] = 7;
    ai->lastDrawOffer = DateTime{wallClock.unixMicros - 30'000'000};
    ai->DoAIBestMoveTask();
    EXPECT_TRUE(match.events.size() == 1 && std::string(match.events[0]) == "move");
    wallClock.unixMicros += 31'000'000;  // 61 s after the last offer
    // The scores are not filled in again after this Load; the offer expected below shows that the
    // equal ones from above still count.
    Load(kTwoCaptures);
    ai->isTest = true;
    ai->DoAIBestMoveTask();
    // The list holds the first move, then the offer, then the second move: an offer precedes the
    // move of the same turn.
    ASSERT_EQ(match.events.size(), 3u);
    EXPECT_STREQ(match.events[1], "draw offer");
    data.mainData.tutorialStage = TutorialStage::Stage8x8;
    // Two minutes rule out the one-minute wait as the cause of the missing offer, which leaves the
    // tutorial stage.
    wallClock.unixMicros += 120'000'000;
    Load(kTwoCaptures);
    ai->isTest = true;
    ai->DoAIBestMoveTask();
    EXPECT_EQ(match.events.size(), 4u);  // only the move
}

TEST_F(AITest, OnlyTheNewestOfTwoSearchesSends) {
    Load(kTwoCaptures);
    // With true the move is sent without the pause, so no test that passes it has to advance the
    // clock.
    ai->DoAIBestMoveWithAsync(true);
    // No frame runs between the two calls, so the first result cannot have been handled yet,
    // however fast the worker is.
    ai->DoAIBestMoveWithAsync(true);  // regained focus while the first still runs
    WaitForSearch();
    scheduler.RunFrame();
    EXPECT_EQ(match.sent.size(), 1u);
    EXPECT_EQ(ai->moveNumber, 2);
    EXPECT_EQ(ai->moveScores.size(), 2u);  // both searches count
}

TEST_F(AITest, NothingIsSentInTheBackgroundAfterTheEndOrOutOfTurn) {
    // Each row breaks just one of the three conditions for sending: the AI may continue, the game
    // is running, it is the AI's turn.
    struct Case {
        bool canContinue, ended;
        GameColor turn;
    } cases[] = {{false, false, W}, {true, true, W}, {true, false, B}};
    for (const Case& c : cases) {
        Load(kTwoCaptures);
        match.sent.clear();
        ai->DoAIBestMoveWithAsync(true);
        // Changed only after the search has started and before a frame runs, so it is the check on
        // the returning result that must stop the move.
        ai->isCanContinue = c.canContinue;
        match.ended = c.ended;
        match.turn = c.turn;
        WaitForSearch();
        scheduler.RunFrame();
        EXPECT_TRUE(match.sent.empty());
        // Load resets the turn but not this flag, and a game still marked as ended would keep the
        // next case's search from starting.
        match.ended = false;
    }
}

TEST_F(AITest, GlobalMatchesHandTheTurnToThePlayerBeforeSending) {
    data.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalvsAI;
    Load(kTwoCaptures);
    ai->DoAIBestMoveWithAsync(true);
    WaitForSearch();
    EXPECT_EQ(match.sent.size(), 1u);
    // The fake's MakeServerMove leaves the turn alone, so Black here comes from the AI's own
    // SetTurnColor call.
    EXPECT_EQ(match.turn, B);
}

TEST_F(AITest, NoLegalMoveSendsNothing) {
    log::LogCapture capture;
    Load({{0, 0, P::King, W},
          {1, 0, P::Pawn, W},
          {0, 1, P::Pawn, W},
          {1, 1, P::Pawn, W},
          {2, 0, P::Rook, W},
          {2, 1, P::Rook, W},
          {0, 2, P::Rook, W},
          {1, 2, P::Rook, W},
          {2, 2, P::Rook, W},
          {7, 7, P::King, B}});
    // The outer Rooks could still move, so the position alone does not stop the AI. Excluding all
    // three kinds White has on the board leaves it without a move.
    ai->piecesNotForAI = {P::Rook, P::Pawn, P::King};
    ai->DoAIBestMoveWithAsync(true);
    WaitForSearch();
    EXPECT_TRUE(match.sent.empty());
    EXPECT_TRUE(capture.Contains("AI: no legal move"));
}

TEST_F(AITest, NoSearchStartsOnceTheGameHasEnded) {
    log::LogCapture capture;
    Load(kTwoCaptures);
    match.ended = true;
    // The worker's way and the direct way into a search must both refuse before they count the
    // move, as the move number of 0 shows.
    ai->DoAIBestMoveWithAsync(true);
    ai->DoAIBestMoveTask();
    EXPECT_FALSE(ai->IsSearching());
    EXPECT_EQ(ai->moveNumber, 0);
    EXPECT_TRUE(match.sent.empty());
    EXPECT_TRUE(capture.Contains("AI: the game has ended, no search"));
    EXPECT_FALSE(capture.Contains("AI: no legal move"));
}

TEST_F(AITest, RandomMoveOnlyForThePlayerOutOfTime) {
    Load(kTwoCaptures, B);
    ai->DoRandomMove(W);  // the AI's own side: its client does not move for it
    EXPECT_TRUE(match.sent.empty());
    // The fake match only records, so the board never changes and all twenty moves are checked
    // against the same position.
    for (int i = 0; i < 20; ++i)
        ai->DoRandomMove(B);
    ASSERT_EQ(match.sent.size(), 20u);
    std::set<std::vector<int>> distinct;
    for (const SentMove& m : match.sent) {
        EXPECT_EQ(m.randomParameter, 0);
        EXPECT_TRUE(
            board.IsLegalMove(B, {m.startRow, m.startColumn}, {m.targetRow, m.targetColumn}));
        distinct.insert({m.startRow, m.startColumn, m.targetRow, m.targetColumn});
    }
    EXPECT_GT(distinct.size(), 3u);
    match.ended = true;
    ai->DoRandomMove(B);
    EXPECT_EQ(match.sent.size(), 20u);
}

TEST_F(AITest, SameScoresAndDrawAgreement) {
    // Keys 1..12: the scores under keys 2..11 are compared with the score under key 11.
    for (int key = 1; key <= 12; ++key)
        ai->moveScores[key] = key == 1 || key == 12 || key % 3 == 0 ? 50 : -30;
    // Keys 2, 4, 5, 7, 8, 10 and 11 itself hold -30; keys 1 and 12 are outside.
    EXPECT_EQ(ai->SameScoresInLastTenMoves(), 7);
    // The seven equal scores are already there, so only the move number holds the agreement back.
    ai->moveNumber = 9;
    EXPECT_FALSE(ai->IsAgreeWithDraw());  // before the tenth search
    ai->moveNumber = 10;
    EXPECT_TRUE(ai->IsAgreeWithDraw());
    ai->moveScores.clear();
    for (int key = 1; key <= 4; ++key)
        ai->moveScores[key] = key;  // all different; key 3 holds 3
    EXPECT_EQ(ai->SameScoresInLastTenMoves(), 1);
    EXPECT_FALSE(ai->IsAgreeWithDraw());
    // The scores still all differ, so this one value under the compared key is enough for the AI
    // to agree.
    ai->moveScores[3] = -21;
    EXPECT_TRUE(ai->IsAgreeWithDraw());
    ai->moveScores.clear();
    // An empty history has no key to compare with; the count is 0 and no draw is agreed.
    EXPECT_EQ(ai->SameScoresInLastTenMoves(), 0);
    EXPECT_FALSE(ai->IsAgreeWithDraw());
}

TEST_F(AITest, AResultAfterTheAIIsGoneIsDropped) {
    Load(kTwoCaptures);
    ai->DoAIBestMoveWithAsync(true);
    // The search may still be queued or running on the worker at this point, so neither it nor its
    // result may touch the AI any more.
    ai.reset();
    // The pool's one worker runs tasks in order: once a later task is done, the search has
    // finished and posted its result.
    ASSERT_TRUE(pool.Run([] { return true; }).Wait());
    // Without this check the test would also pass if no result had ever been posted and there were
    // nothing to drop.
    ASSERT_FALSE(scheduler.Idle()) << "the search posted no result";
    scheduler.RunFrame();
    EXPECT_TRUE(scheduler.Idle());
    EXPECT_TRUE(match.sent.empty());
}

}  // namespace
}  // namespace chess
