// The referee's decisions with a manual clock: colours, the start of the board, the relay of
// moves, the clocks and both timers, the end of the game, the rating and the stored results.
#include <gtest/gtest.h>

#include "data/progress_text.h"
#include "match/game_manager.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"

namespace chess::test {
namespace {

// The fakes record calls as plain numbers, so colours are compared as numbers too: a GameEnd of
// {kW, 3} names White as the loser and 3 as the reason, which is the disconnect.
constexpr int kW = 2;  // GameColor numbers
constexpr int kB = 1;
constexpr int kNeither = 0;
// 2024-03-05T12:00:00Z
constexpr int64_t kNoonMicros = 1709640000LL * 1000000LL;
// Added to wallMicros, this moves the date to the next day and leaves the time of day as it was.
constexpr int64_t kDayMicros = 86400LL * 1000000LL;

// Two separate times drive the referee. AdvanceBy moves the manual clock and with it the ticks and
// timers, while wallMicros is what the referee reads as the date and stays put until a test
// changes it. The order of the members matters: the scheduler is built from the clock and the
// backend from the scheduler, and gm comes last so that it is destroyed first, while everything it
// was given still exists.
class GameManagerTest : public ::testing::Test {
  protected:
    // Replaces the referee but leaves host and backend with what they have recorded, so a test
    // that starts a second match resets them itself. The lambda reads wallMicros at each call, so
    // a later change of the date reaches a referee that already exists.
    void Make(int mainTime = 10, int reserveTime = 60) {
        gm = std::make_unique<GameManager>(TestGameData(), scheduler, host, &backend, mainTime,
                                           reserveTime, [this] { return wallMicros; });
    }
    // Two people; the first connection is White when its squad is weaker.
    void StartTwoPlayers(int power1 = 40, int power2 = 41) {
        // Both players have to ask for the board before it starts. The start itself counts as the
        // first tick, so on return White has 9 main seconds left and not 10.
        Make();
        host.AddPlayer(1, power1);
        gm->OnNewPlayerConnected();
        host.AddPlayer(2, power2);
        gm->OnNewPlayerConnected();
        gm->StartBoardGenerating(1);
        gm->StartBoardGenerating(2);
    }
    // One player against the AI.
    MatchPlayer& StartVsAI(int power, int aiPower) {
        // The fields for the AI match are filled in before the connection is announced, because a
        // lone player without vsAI is left waiting for a second one. The returned reference
        // belongs to the host's current players, so it must not be used after host is replaced.
        Make();
        MatchPlayer& p = host.AddPlayer(1, power);
        p.vsAI = true;
        // The AI gets the player's own pieces, so a test picks the colours through the two power
        // numbers alone.
        p.AIsquad = p.squad;
        p.AIsquadPower = aiPower;
        gm->OnNewPlayerConnected();
        gm->StartBoardGenerating(1);
        return p;
    }
    // The order is White's main time and reserve, then Black's, the same as in the numbers of
    // RefreshTimeUI.
    std::vector<int> Clocks() const {
        return {gm->whiteMainTime(), gm->whiteReserveTime(), gm->blackMainTime(),
                gm->blackReserveTime()};
    }

    ManualClock clock;
    Scheduler scheduler{clock};
    FakeHost host;
    FakeBackend backend{scheduler};
    // Microseconds since the Unix epoch; AdvanceBy does not touch it.
    int64_t wallMicros = kNoonMicros;
    std::unique_ptr<GameManager> gm;
};

// ---- Colours and the start of the board

TEST_F(GameManagerTest, WeakerSquadPlaysWhiteAndTheSecondObjectOnEqualPower) {
    struct Case {
        int power1, power2;
        int color1, color2;
    };
    // The first connection is White only when it is strictly weaker: 40 against 41 gives it White,
    // while 41 against 41 and 42 against 41 both give White to the second connection.
    for (const Case c : {Case{40, 41, kW, kB}, Case{41, 41, kB, kW}, Case{42, 41, kB, kW}}) {
        host = FakeHost{};
        Make();
        host.AddPlayer(1, c.power1);
        gm->OnNewPlayerConnected();
        EXPECT_EQ(host.Count("InitializeInitInfoOnObserver"), 0u) << "the first one waits";
        host.AddPlayer(2, c.power2);
        gm->OnNewPlayerConnected();
        ASSERT_EQ(host.calls.size(), 2u);
        // The last number is 0 between two people; the match against the AI further down expects 1
        // in the same place.
        EXPECT_EQ(host.calls[0],
                  (RecordedCall{"InitializeInitInfoOnObserver", {1, c.color1, 1500, 23, 0}}));
        EXPECT_EQ(host.calls[1],
                  (RecordedCall{"InitializeInitInfoOnObserver", {2, c.color2, 1500, 23, 0}}));
        EXPECT_FALSE(gm->vsAI());
        EXPECT_EQ(gm->sessionID(), "session-1");
    }
}

TEST_F(GameManagerTest, TheBoardStartsOnlyAfterBothPlayersAskedAndTheClockComesFirst) {
    Make();
    host.AddPlayer(1, 40);
    gm->OnNewPlayerConnected();
    host.AddPlayer(2, 41);
    gm->OnNewPlayerConnected();
    gm->StartBoardGenerating(1);
    EXPECT_EQ(host.Count("BothPlayersConnected"), 0u);
    gm->StartBoardGenerating(2);
    // The first two calls are the colours sent to each player, so the start of the board begins at
    // index 2.
    ASSERT_GE(host.calls.size(), 4u);
    // The start takes a second at once, which is why White shows 9 although no time has been
    // advanced.
    EXPECT_EQ(host.calls[2], (RecordedCall{"RefreshTimeUI", {9, 60, 10, 60}}));
    EXPECT_EQ(host.calls[3], (RecordedCall{"BothPlayersConnected", {8, 8}}));
    EXPECT_EQ(gm->boardFormat(), BoardFormat::_8x8);
}

TEST_F(GameManagerTest, AgainstTheAIColoursFollowSquadPowerAndAnAIThatPlaysWhiteMovesFirst) {
    MatchPlayer& weaker = StartVsAI(40, 41);
    EXPECT_EQ(weaker.gameColor, GameColor::White);
    EXPECT_EQ(gm->AIColor(), GameColor::Black);
    // White opens the game, so with the AI on Black this check must not ask it for a move.
    gm->CheckAIForMoveRpc(1);
    EXPECT_EQ(host.Count("DoAIMoveLikeHuman"), 0u);

    // This also drops the player behind weaker, so only equal may be used from here on. The empty
    // call list makes index 0 the first call of the second match.
    host = FakeHost{};
    MatchPlayer& equal = StartVsAI(41, 41);
    EXPECT_EQ(equal.gameColor, GameColor::Black);
    EXPECT_EQ(gm->AIColor(), GameColor::White);
    EXPECT_EQ(host.calls[0], (RecordedCall{"InitializeInitInfoOnObserver", {1, kB, 1500, 23, 1}}));
    // The AI has no record of its own, so both colours return the record of the one human player.
    EXPECT_EQ(gm->whiteGameEndPlayerInfo(), equal.gameEndPlayerInfo);
    EXPECT_EQ(gm->blackGameEndPlayerInfo(), equal.gameEndPlayerInfo);
    gm->CheckAIForMoveRpc(1);
    EXPECT_EQ(host.Count("DoAIMoveLikeHuman"), 1u);
}

TEST_F(GameManagerTest, TutorialBoardsTakeTheStageSquadsAndOnlyTheFullBoardHasAClock) {
    struct Case {
        TutorialStage stage;
        size_t squadSize;
        bool clock;
    };
    for (const Case c :
         {Case{TutorialStage::Stage1x8, 0, false}, Case{TutorialStage::Stage4x8_2, 4, false},
          Case{TutorialStage::Stage8x8, 8, true}}) {
        host = FakeHost{};
        Make();
        host.AddPlayer(1, 10).tutorialStage = c.stage;
        gm->OnNewPlayerConnected();
        // A tutorial needs no second player and no exchange of colours: the connection alone makes
        // the referee ask for the board, and the player is White.
        EXPECT_TRUE(host.startBoardGeneratingCalled);
        EXPECT_EQ(host.Count("InitializeInitInfoOnObserver"), 0u);
        EXPECT_EQ(host.players[0]->gameColor, GameColor::White);
        gm->StartBoardGenerating(1);
        ASSERT_EQ(host.Count("BothPlayersConnected"), 1u) << ToNumber(c.stage);
        EXPECT_EQ(host.boardSquads[0].size(), c.squadSize);
        EXPECT_EQ(host.boardSquads[1].size(), c.squadSize);
        EXPECT_EQ(host.Count("RefreshTimeUI") > 0, c.clock);
        scheduler.AdvanceBy(clock, 5);
        // Six refreshes are the one made at the start plus one for each of the five seconds.
        EXPECT_EQ(host.Count("RefreshTimeUI"), c.clock ? 6u : 0u);
    }
}

TEST_F(GameManagerTest, EachTutorialStageBuildsItsOwnBoardAndAReplayedStageHasOneClock) {
    Make();
    host.AddPlayer(1, 10).tutorialStage = TutorialStage::Stage4x8_2;
    gm->OnNewPlayerConnected();
    gm->StartBoardGenerating(1);
    ASSERT_EQ(host.Count("BothPlayersConnected"), 1u);
    // A copy is taken because the later boards add further calls of the same name, and Last would
    // then return those.
    const RecordedCall small = *host.Last("BothPlayersConnected");
    // Won: the tutorial moves on to the full board in the same match, then plays it twice.
    gm->TutorialInit(TutorialStage::Stage8x8);
    gm->StartBoardGenerating(1);
    EXPECT_EQ(*host.Last("BothPlayersConnected"), (RecordedCall{"BothPlayersConnected", {8, 8}}));
    EXPECT_NE(small, *host.Last("BothPlayersConnected"));
    // Starting the same stage again must replace the running clock. If the old one kept ticking
    // beside the new one, three seconds would bring six refreshes.
    gm->TutorialInit(TutorialStage::Stage8x8);
    gm->StartBoardGenerating(1);
    EXPECT_EQ(host.Count("BothPlayersConnected"), 3u);
    const size_t refreshes = host.Count("RefreshTimeUI");
    scheduler.AdvanceBy(clock, 3);
    EXPECT_EQ(host.Count("RefreshTimeUI"), refreshes + 3) << "one clock, not two";
    // The replay also begins with full times: its start shows 9 and three ticks bring 6. With the
    // times carried over from the first try it would show 5.
    EXPECT_EQ(*host.Last("RefreshTimeUI"), (RecordedCall{"RefreshTimeUI", {6, 60, 10, 60}}));
}

TEST_F(GameManagerTest, OnTheFullTutorialBoardThePlayerWhoRunsOutOfTimeLoses) {
    // Two main and three reserve seconds make five ticks. The first falls on the start, so the
    // time is used up after 4 seconds and the fifth second ends the game.
    Make(2, 3);
    host.AddPlayer(1, 10).tutorialStage = TutorialStage::Stage8x8;
    gm->OnNewPlayerConnected();
    gm->StartBoardGenerating(1);
    scheduler.AdvanceBy(clock, 5);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kW, 3}}));
}

// ---- Moves

TEST_F(GameManagerTest, AMoveFlipsTheSideRelaysRefillsAndCounts) {
    StartTwoPlayers();
    scheduler.AdvanceBy(clock, 68);  // White: 10 main seconds and 59 of the reserve spent
    EXPECT_EQ(Clocks(), (std::vector<int>{0, 1, 10, 60}));
    // The numbers are the square moved from, the square moved to and an extra value, here 42,
    // which has to reach the other side unchanged.
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 42});
    // The turn flips before the relay, so the colour sent is that of the side to move next: Black
    // after White's move.
    EXPECT_EQ(*host.Last("MakeObserverMove"),
              (RecordedCall{"MakeObserverMove", {kB, 1, 0, 2, 0, 42}}));
    EXPECT_EQ(gm->turnColor(), GameColor::Black);
    // The mover's main time is filled up again and its reserve is raised to at least 2. Black
    // still has its full 10 because a move, unlike the start of the board, does not tick at once.
    EXPECT_EQ(Clocks(), (std::vector<int>{10, 2, 10, 60})) << "a reserve of 1 becomes 2";
    EXPECT_EQ(gm->moveNumber(), 1);

    // With no tick at the move itself, 10 + 60 seconds bring Black exactly to zero. One more
    // second would end the game, so the move below arrives just in time.
    scheduler.AdvanceBy(clock, 70);  // Black uses everything and gets the random-move request
    EXPECT_EQ(Clocks(), (std::vector<int>{10, 2, 0, 0}));
    EXPECT_EQ(*host.Last("DoRandomMove"), (RecordedCall{"DoRandomMove", {kB}}));
    gm->MakeServerMove(2, {{6, 0}, {5, 0}, 0});
    EXPECT_EQ(Clocks(), (std::vector<int>{10, 2, 10, 2})) << "a reserve of 0 becomes 2";
    EXPECT_EQ(gm->turnColor(), GameColor::White);
    EXPECT_EQ(gm->moveNumber(), 2);
    // The referee keeps its own board up to date with the moves it relays, so the pawn from (6, 0)
    // now stands on (5, 0) there.
    EXPECT_EQ(gm->ServerBoard().PlaceAt(5, 0).piece->pieceType, PieceType::Pawn);
}

TEST_F(GameManagerTest, AgainstTheAIEveryPlayerMoveAsksForTheAIsAnswer) {
    StartVsAI(40, 41);
    gm->MakeServerMove(1, {{1, 4}, {3, 4}, 0});
    EXPECT_EQ(host.Count("DoAIMoveLikeHuman"), 1u);
    // Both moves come from connection 1, so the turn has to tell them apart. If the sender
    // decided, the AI would be asked to answer its own move.
    gm->MakeServerMove(1, {{6, 4}, {4, 4}, 0});  // the AI's answer, sent by the same client
    EXPECT_EQ(host.Count("DoAIMoveLikeHuman"), 1u);
    EXPECT_EQ(gm->moveNumber(), 2);
}

// ---- The clock

TEST_F(GameManagerTest, ATurnRunsMainTimeThenReserveThenRandomMoveThenLosesByDisconnect) {
    StartTwoPlayers();
    EXPECT_EQ(*host.Last("RefreshTimeUI"), (RecordedCall{"RefreshTimeUI", {9, 60, 10, 60}}));
    // One of the 10 main seconds went at the start, so nine more empty the main time while the
    // reserve is still whole.
    scheduler.AdvanceBy(clock, 9);
    EXPECT_EQ(*host.Last("RefreshTimeUI"), (RecordedCall{"RefreshTimeUI", {0, 60, 10, 60}}));
    scheduler.AdvanceBy(clock, 59);
    EXPECT_EQ(host.Count("DoRandomMove"), 0u);
    // The 70th tick, 69 seconds after the start, empties the reserve. It only asks for a random
    // move; the side has until the next tick to make one.
    scheduler.AdvanceBy(clock, 1);
    EXPECT_EQ(*host.Last("RefreshTimeUI"), (RecordedCall{"RefreshTimeUI", {0, 0, 10, 60}}));
    EXPECT_EQ(*host.Last("DoRandomMove"), (RecordedCall{"DoRandomMove", {kW}}));
    EXPECT_EQ(host.Count("GameEnd"), 0u);
    scheduler.AdvanceBy(clock, 1);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kW, 3}}));
    const size_t refreshes = host.Count("RefreshTimeUI");
    // The wait stays below the minute after which the process quits, so it watches the turn clock
    // alone.
    scheduler.AdvanceBy(clock, 10);
    EXPECT_EQ(host.Count("RefreshTimeUI"), refreshes) << "no tick after the end";
}

TEST_F(GameManagerTest, AgainstTheAIThePlayerLosesWhicheverReserveRanOut) {
    StartVsAI(40, 41);  // the player is White, the AI Black
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 0});
    // These are 10 main seconds, 60 of reserve and the one tick that ends the game. Black's time
    // ran out, yet White is named as the loser, since the AI's moves depend on the player's
    // client.
    scheduler.AdvanceBy(clock, 71);  // the AI never answers
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kW, 3}}));
}

TEST_F(GameManagerTest, AdjustTimeAfterPauseMovesTheBackgroundTimeFromThePlayerToTheAI) {
    // The player is White; the AI's (Black's) turn has lasted 25 seconds.
    StartVsAI(40, 41);
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 0});
    // The AI has spent its 10 main seconds and 15 of its reserve, which leaves 45.
    scheduler.AdvanceBy(clock, 25);
    EXPECT_EQ(Clocks(), (std::vector<int>{10, 60, 0, 45}));
    // Only the part of the lag beyond the main time is moved: 25 - 10 = 15. The AI's reserve goes
    // from 45 back to 60, and the player pays 10 main seconds and 5 of the reserve. The AI's main
    // time is not given back.
    gm->AdjustTimeAfterPause(1, 25, GameColor::White);
    EXPECT_EQ(Clocks(), (std::vector<int>{0, 55, 0, 60}));

    // The player is Black: the AI has been thinking for 14 seconds; then a lag below mainTime.
    host = FakeHost{};
    StartVsAI(41, 41);
    // Fourteen seconds cost the AI 15, because the start of the board already took one: 10 from
    // the main time and 5 from the reserve.
    scheduler.AdvanceBy(clock, 14);
    EXPECT_EQ(Clocks(), (std::vector<int>{0, 55, 10, 60}));
    // Here 14 - 10 = 4 seconds are moved: White's reserve rises from 55 to 59 and Black's main
    // time falls from 10 to 6.
    gm->AdjustTimeAfterPause(1, 14, GameColor::Black);
    EXPECT_EQ(Clocks(), (std::vector<int>{0, 59, 6, 60}));
    // A lag of 9 is less than the main time of 10, so there is nothing to move and the clocks stay
    // as they are.
    gm->AdjustTimeAfterPause(1, 9, GameColor::Black);
    EXPECT_EQ(Clocks(), (std::vector<int>{0, 59, 6, 60}));
}

TEST_F(GameManagerTest, AdjustTimeAfterPauseMovesAtMostTheTimeThatReallyPassed) {
    StartVsAI(40, 41);
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 0});
    scheduler.AdvanceBy(clock, 25);
    log::LogCapture logs;
    // The lag is a number the caller supplies, so it is limited to the 25 seconds the turn has
    // lasted. The clocks then match those of a true lag of 25.
    gm->AdjustTimeAfterPause(1, 5000, GameColor::White);
    EXPECT_EQ(Clocks(), (std::vector<int>{0, 55, 0, 60}));
    EXPECT_TRUE(logs.Contains("AdjustTimeAfterPause: timeLag 5000 limited to 25"));
}

// ---- The two long timers

TEST_F(GameManagerTest, AServerNobodyJoinsEndsAsADrawAfterFiveHours) {
    Make();
    scheduler.AdvanceBy(clock, GameManager::kNeverConnectedSeconds - 1);
    EXPECT_EQ(host.Count("GameEnd"), 0u);
    scheduler.AdvanceBy(clock, 1);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kNeither, 2}}));
    ASSERT_FALSE(backend.writes.empty());
    // Both long timers end in the same draw, so the position value in the report is what tells
    // them apart: 123456 here, -123456 for the match timer.
    EXPECT_NE(backend.writes.back().text.find("\"whitePositionValue\":123456"), std::string::npos);
    scheduler.AdvanceBy(clock, 59);
    EXPECT_EQ(host.quitCount, 0);
    scheduler.AdvanceBy(clock, 1);
    EXPECT_EQ(host.quitCount, 1);
}

TEST_F(GameManagerTest, AServerThatHadAPlayerEndsByTheMatchTimerAfterOneHour) {
    Make();
    // The hour is counted from the first connection and not from the creation of the referee.
    // These 100 seconds would make the end come early if it were the other way round.
    scheduler.AdvanceBy(clock, 100);
    host.AddPlayer(1, 40);
    gm->OnNewPlayerConnected();
    scheduler.AdvanceBy(clock, 3599);
    EXPECT_EQ(host.Count("GameEnd"), 0u);
    scheduler.AdvanceBy(clock, 1);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kNeither, 2}}));
    EXPECT_NE(backend.writes.back().text.find("\"whitePositionValue\":-123456"), std::string::npos);
    // This passes the moment at which the never-connected timer would have fired, and there is
    // still just one end.
    scheduler.AdvanceBy(clock, GameManager::kNeverConnectedSeconds);
    EXPECT_EQ(host.Count("GameEnd"), 1u);
}

// ---- The end of the game

TEST_F(GameManagerTest, OnlyTheFirstEndCountsAndTheProcessQuitsAMinuteLater) {
    StartTwoPlayers();
    gm->GameEndOnServer(GameColor::Black, GameEndReason::Resign, 7);
    gm->GameEndOnServer(GameColor::White, GameEndReason::Resign, 7);
    EXPECT_EQ(host.Count("GameEnd"), 1u);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kB, 1}}));
    EXPECT_EQ(gm->turnColor(), GameColor::Neither);
    // Three writes for each player: the progress text, the statistics and the game report, White's
    // before Black's. A second end that got through would double them.
    EXPECT_EQ(backend.writes.size(), 6u);
    scheduler.AdvanceBy(clock, 59);
    EXPECT_EQ(host.quitCount, 0);
    scheduler.AdvanceBy(clock, 1);
    EXPECT_EQ(host.quitCount, 1);
}

TEST_F(GameManagerTest, MovesAfterTheEndAreRelayedButChangeNothingStored) {
    StartTwoPlayers();
    gm->GameEndOnServer(GameColor::Black, GameEndReason::Resign, 0);
    const size_t writes = backend.writes.size();
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 0});
    // The end left the turn at Neither, so the relay carries White here, where the same move
    // during the game carries Black.
    EXPECT_EQ(*host.Last("MakeObserverMove"),
              (RecordedCall{"MakeObserverMove", {kW, 1, 0, 2, 0, 0}}));
    EXPECT_EQ(backend.writes.size(), writes);
    EXPECT_EQ(host.Count("GameEnd"), 1u);
}

TEST_F(GameManagerTest, EqualPlayersWinAndLoseTheSameAmountAndTheWinnerGetsTheDaysBonus) {
    StartTwoPlayers();
    // A copy, because the end of the game may change the player's own record and the gains are
    // measured from the state before it.
    const GameEndPlayerInfo before = host.players[0]->gameEndPlayerInfo;
    gm->GameEndOnServer(GameColor::Black, GameEndReason::KingIsDefeated, 0);
    const rating::Glicko2Rating r{1500, 200, 0.06};
    // The score of 1 belongs to the first rating, so expected.a is the winner, White, and
    // expected.b the loser.
    const auto expected = rating::RateOneGame(r, r, 1, GameManager::kTau);
    const double d = expected.a.rating - 1500;
    EXPECT_GT(d, 0);
    EXPECT_NEAR(1500 - expected.b.rating, d, 1e-9);
    const auto& [white, black] = host.endRecords.at(0);
    // The stored rate is cut to a whole number while d is not, so the visible gain and loss can
    // differ by one: a d of 100.5 would store 1600 and 1399.
    EXPECT_EQ(white.rate, static_cast<int>(expected.a.rating));
    EXPECT_EQ(black.rate, static_cast<int>(expected.b.rating));
    EXPECT_EQ(white.extraRatingInfo.ratingDeviation, expected.a.deviation);
    EXPECT_EQ(white.extraRatingInfo.volatility, expected.a.volatility);
    // The first win of the day adds 5 points and lowers the multiplier to 4 for the next one.
    EXPECT_EQ(white.battlePassPoints, before.battlePassPoints + 5);
    EXPECT_EQ(white.multiplier.multiplier, 4);
    EXPECT_EQ(black.battlePassPoints, before.battlePassPoints);
    EXPECT_EQ(white.wins, before.wins) << "the counts sent are those before the game";
    EXPECT_EQ(gm->whiteOriginalRate(), 1500);
    EXPECT_EQ(gm->blackOriginalRate(), 1500);
}

TEST_F(GameManagerTest, TheWinMultiplierGivesFiveToOneWithinADayAndFiveAgainTheNextDay) {
    Make();
    GameEndPlayerInfo record;
    std::vector<int> gains;
    // The wins fall at 12:00 to 18:00 UTC, and the last step leaves the time at 19:00, so no
    // midnight comes between them.
    for (int win = 0; win < 7; ++win) {
        const int points = record.battlePassPoints;
        gm->InitWinnerMultiplier(record);
        gains.push_back(record.battlePassPoints - points);
        wallMicros += 3600LL * 1000000LL;  // an hour between wins, still the same day
    }
    // Each win pays the current multiplier and then lowers it by one, but not below 1.
    EXPECT_EQ(gains, (std::vector<int>{5, 4, 3, 2, 1, 1, 1}));
    EXPECT_EQ(record.multiplier.multiplier, 1);
    EXPECT_TRUE(ReadIsoDateTime(WriteIsoDateTime(record.multiplier.rechargeDate)).has_value());
    // The new day restores the full multiplier of 5 at once rather than one step at a time; this
    // win pays it and leaves 4.
    wallMicros += kDayMicros;
    const int points = record.battlePassPoints;
    gm->InitWinnerMultiplier(record);
    EXPECT_EQ(record.battlePassPoints - points, 5);
    EXPECT_EQ(record.multiplier.multiplier, 4);
}

TEST_F(GameManagerTest, InitRateCutsTheFractionAndKeepsTheRatingWithinZeroAndTheLimit) {
    Make();
    struct Case {
        double rating;
        int limit;
        int stored;
    };
    // The value 1e12 does not fit an int, so the limit has to apply before the conversion. A limit
    // of 0 is a real limit and stores 0; it does not mean unlimited.
    for (const Case c : {Case{1600.9, 3000, 1600}, Case{1600.9, 1505, 1505}, Case{-20.7, 3000, 0},
                         Case{-0.5, 3000, 0}, Case{1e12, 3000, 3000}, Case{1500, 0, 0}}) {
        gm->SetRateLimit(c.limit);
        GameEndPlayerInfo record;
        gm->InitRate(record, {c.rating, 80.5, 0.0599});
        EXPECT_EQ(record.rate, c.stored) << c.rating << " " << c.limit;
        // Only the rate is cut and limited. The deviation and the volatility keep their fractions,
        // which the next rating calculation needs.
        EXPECT_EQ(record.extraRatingInfo.ratingDeviation, 80.5);
        EXPECT_EQ(record.extraRatingInfo.volatility, 0.0599);
    }
}

TEST_F(GameManagerTest, TheTenthWinAsksForAReviewAndTheEleventhDoesNot) {
    for (int winsBefore : {9, 10}) {
        host = FakeHost{};
        // The backend outlives each round, so without this the indexes below would point at the
        // first round's writes.
        backend.writes.clear();
        Make();
        host.AddPlayer(1, 40).gameEndPlayerInfo.wins = winsBefore;
        gm->OnNewPlayerConnected();
        host.AddPlayer(2, 41);
        gm->OnNewPlayerConnected();
        // The board was never asked for, and the end still stores its results: it needs the two
        // connected players and not a running clock.
        gm->GameEndOnServer(GameColor::Black, GameEndReason::Resign, 0);
        ASSERT_EQ(backend.writes.size(), 6u);
        const auto progress = ReadProgressText(backend.writes[0].text);
        ASSERT_TRUE(progress);
        EXPECT_EQ(backend.writes[0].accountId, "ACCOUNT1");
        EXPECT_EQ(progress->isReviewRequired, winsBefore + 1 == 10);
        const std::vector<StatisticValue> stats = backend.writes[1].statistics;
        ASSERT_EQ(stats.size(), 3u);
        EXPECT_EQ(stats[0].name, "Rate");
        EXPECT_EQ(stats[1], (StatisticValue{"Losses", 0}));
        // The statistics hold the counts after the game, unlike the records sent with GameEnd.
        EXPECT_EQ(stats[2], (StatisticValue{"Wins", winsBefore + 1}));
        // Indexes 3 to 5 belong to Black, so 4 is the loser's statistics.
        EXPECT_EQ(backend.writes[4].statistics[1], (StatisticValue{"Losses", 1}));
    }
}

TEST_F(GameManagerTest, AFriendMatchChangesNoRatingAndStoresNothing) {
    Make();
    // The flag on one of the two players is enough to make the whole match a friend match.
    host.AddPlayer(1, 40).vsFriend = true;
    gm->OnNewPlayerConnected();
    host.AddPlayer(2, 41);
    gm->OnNewPlayerConnected();
    gm->GameEndOnServer(GameColor::Black, GameEndReason::Resign, 0);
    EXPECT_TRUE(backend.writes.empty());
    ASSERT_EQ(host.Count("GameEnd"), 1u);
    EXPECT_EQ(host.endRecords[0].first, host.players[0]->gameEndPlayerInfo);
    EXPECT_EQ(host.endRecords[0].second, host.players[1]->gameEndPlayerInfo);
}

TEST_F(GameManagerTest, AgainstAnAIThatPlaysWhiteOnlyThePlayersBlackRecordIsStored) {
    StartVsAI(41, 41);
    gm->GameEndOnServer(GameColor::White, GameEndReason::Resign, 0);
    // One set of three writes instead of two, because the AI has no account to store anything for.
    ASSERT_EQ(backend.writes.size(), 3u);
    for (const auto& write : backend.writes)
        EXPECT_EQ(write.accountId, "ACCOUNT1");
    EXPECT_NE(backend.writes[2].text.find("\"playerColor\":1"), std::string::npos);
}

TEST_F(GameManagerTest, TheStoredResultsLogTheirAnswersAndTheReportKeepsItsKeyOrder) {
    StartTwoPlayers();
    log::LogCapture logs;
    gm->GameEndOnServer(GameColor::White, GameEndReason::KingIsDefeated, -35);
    // The answers arrive through the scheduler, so the log lines are there only after a frame has
    // run.
    scheduler.RunFrame();
    EXPECT_EQ(logs.Count("UserData updated"), 2u);
    EXPECT_EQ(logs.Count("PlayerStatistics updated"), 2u);
    EXPECT_EQ(logs.Count("Event GameEnd sent"), 2u);
    const auto& event = backend.writes[2];
    EXPECT_EQ(event.key, "GameResult1");
    // The text is compared as far as the first value that depends on the rating calculation. The
    // check on the squads below picks it up again after that.
    const std::string prefix =
        "{\"vsFriend\":false,\"vsAI\":false,\"loseColor\":2,\"gameEndReason\":0,"
        "\"whitePositionValue\":-35,\"movesAmount\":0,\"playerColor\":2,\"whiteRateBefore\":1500,"
        "\"blackRateBefore\":1500,\"whiteRateAfter\":";
    EXPECT_EQ(event.text.substr(0, prefix.size()), prefix);
    // Black has won, yet all four counts are 0: the report carries the counts from before this
    // game.
    EXPECT_NE(event.text.find("\"whiteSquad\":[4,2,3,5,6,3,2,4],\"blackSquad\":[4,2,3,5,6,3,2,4]"
                              ",\"whiteWins\":0,\"whiteLosses\":0,\"blackWins\":0,"
                              "\"blackLosses\":0}"),
              std::string::npos);

    host = FakeHost{};
    backend.fail = true;
    StartTwoPlayers();
    // The same capture serves both matches, so the lines of the first are dropped before the
    // errors are counted.
    logs.Clear();
    gm->GameEndOnServer(GameColor::White, GameEndReason::Resign, 0);
    scheduler.RunFrame();
    EXPECT_EQ(logs.Count("Error: Internal (500): store down"), 6u);
    EXPECT_EQ(host.Count("GameEnd"), 1u) << "failed writes do not stop the result";
}

TEST_F(GameManagerTest, APlayerWhoLeavesLosesByDisconnectExceptOnATutorialBoard) {
    StartTwoPlayers();
    gm->OnPlayerStopped(*host.players[1]);
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {kB, 3}}));

    host = FakeHost{};
    Make();
    host.AddPlayer(1, 10).tutorialStage = TutorialStage::Stage1x8;
    gm->OnNewPlayerConnected();
    // The same call that ended the match above must do nothing here, since leaving a tutorial
    // board is no defeat.
    gm->OnPlayerStopped(*host.players[0]);
    EXPECT_EQ(host.Count("GameEnd"), 0u);
}

}  // namespace
}  // namespace chess::test
