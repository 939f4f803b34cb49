// Executed moves: what each kind's move leaves on the board, the place it reached, whether the
// power changed, and whether a side lost; played and reported through the same code the
// command line uses.

#include "board_test_support.h"

namespace chess::testing {
namespace {

// A start, a target and a randomParameter to play, then the four things PlayMoveText reports. The
// after text includes the side to move, which is why cases where White moves expect 'B' there. The
// target is the place reached, which may differ from tr and tc.
struct MoveCase {
    const char* name;
    std::string position;
    int sr, sc, tr, tc, randomParameter;
    std::string after;
    std::string target;
    bool isPowerChanged;
    // It stays the last member so that cases in which nobody loses can leave it out.
    std::string lost = "none";
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

// The position is loaded, one move is played through PlayMoveText, and the report is compared line
// by line: position, target, power change, losing side.
TEST_P(Moves, PlayAndReport) {
    const MoveCase& c = GetParam();
    TestBoard board(c.position);
    auto lines = PlayMoveText(board.board, {{c.sr, c.sc}, {c.tr, c.tc}, c.randomParameter});
    ASSERT_TRUE(lines);
    // The lines are indexed below, so a report of another length has to stop the test here.
    ASSERT_EQ(lines->size(), 4u);
    EXPECT_EQ((*lines)[0], c.after);
    EXPECT_EQ((*lines)[1], "target " + c.target);
    EXPECT_EQ((*lines)[2], std::string("powerChanged ") + (c.isPowerChanged ? "true" : "false"));
    EXPECT_EQ((*lines)[3], "lost " + c.lost);
}

// Gives each case its name in the test output, so a failing move can be run alone by filter.
std::string CaseName(const ::testing::TestParamInfo<MoveCase>& info) {
    return info.param.name;
}

// Landing on an own hiding Spy is possible because riders see its place as free. The Spy is lost,
// and that counts as a change of power just like a capture.
INSTANTIATE_TEST_SUITE_P(
    Default, Moves,
    ::testing::Values(MoveCase{"CaptureChangesPower", Sparse({{0, 0, "W4"}, {0, 4, "B1"}}), 0, 0, 0,
                               4, 0, Sparse({{0, 4, "W4"}}, 'B'), "[0, 4]", true},
                      MoveCase{"QuietMove", Sparse({{0, 0, "W4"}}), 0, 0, 5, 0, 0,
                               Sparse({{5, 0, "W4"}}, 'B'), "[5, 0]", false},
                      MoveCase{"EndingOnOwnHidingSpyRemovesIt",
                               Sparse({{0, 0, "W4"}, {0, 3, "W11hm"}}), 0, 0, 0, 3, 0,
                               Sparse({{0, 3, "W4"}}, 'B'), "[0, 3]", true},
                      MoveCase{"BlackMoveFlipsToWhite", Sparse({{7, 7, "B4"}}, 'B'), 7, 7, 2, 7, 0,
                               Sparse({{2, 7, "B4"}}, 'W'), "[2, 7]", false}),
    CaseName);

// When a King falls, a Prince of the same colour takes over, and the side loses only if there is
// none. The board is scanned row by row from row 0, so of the Princes on [3, 5] and [2, 7] the
// second becomes King, although it is written later in the position. A remaining ExtraKing does
// not save its side: losing one of two Kings without a Prince ends the game. A promotion that
// captures the King wins in the same way.
INSTANTIATE_TEST_SUITE_P(
    Classic, Moves,
    ::testing::Values(
        MoveCase{"PawnPromotes", Sparse({{6, 0, "W1"}}), 6, 0, 7, 0, 0, Sparse({{7, 0, "W5"}}, 'B'),
                 "[7, 0]", true},
        MoveCase{"PawnPromotesCapturing", Sparse({{6, 0, "W1"}, {7, 1, "B4"}}), 6, 0, 7, 1, 0,
                 Sparse({{7, 1, "W5"}}, 'B'), "[7, 1]", true},
        MoveCase{"BlackPawnPromotes", Sparse({{1, 3, "B1"}}, 'B'), 1, 3, 0, 3, 0,
                 Sparse({{0, 3, "B5"}}), "[0, 3]", true},
        MoveCase{"PawnPromotingOnTheKingWins", Sparse({{6, 0, "W1"}, {7, 1, "B6"}}), 6, 0, 7, 1, 0,
                 Sparse({{7, 1, "W5"}}, 'B'), "[7, 1]", true, "B"},
        MoveCase{"KingCapturedLoses", Sparse({{0, 0, "W6"}, {5, 5, "W4"}, {7, 5, "B6"}}), 5, 5, 7,
                 5, 0, Sparse({{0, 0, "W6"}, {7, 5, "W4"}}, 'B'), "[7, 5]", true, "B"},
        MoveCase{"PrinceSucceedsInScanOrder",
                 Sparse({{5, 5, "W4"}, {7, 5, "B6"}, {3, 5, "B14"}, {2, 7, "B14"}}), 5, 5, 7, 5, 0,
                 Sparse({{7, 5, "W4"}, {3, 5, "B14"}, {2, 7, "B6"}}, 'B'), "[7, 5]", true},
        MoveCase{"OneOfTwoKingsWithoutPrinceLoses",
                 Sparse({{5, 5, "W4"}, {7, 5, "B6"}, {7, 0, "B15"}}), 5, 5, 7, 5, 0,
                 Sparse({{7, 5, "W4"}, {7, 0, "B15"}}, 'B'), "[7, 5]", true, "B"},
        MoveCase{"ExtraKingCapturedLoses", Sparse({{5, 5, "W4"}, {7, 5, "B15"}}), 5, 5, 7, 5, 0,
                 Sparse({{7, 5, "W4"}}, 'B'), "[7, 5]", true, "B"},
        MoveCase{"WhitePrinceDoesNotSucceedBlackKing",
                 Sparse({{5, 5, "W4"}, {7, 5, "B6"}, {2, 7, "W14"}}), 5, 5, 7, 5, 0,
                 Sparse({{7, 5, "W4"}, {2, 7, "W14"}}, 'B'), "[7, 5]", true, "B"}),
    CaseName);

// A MadKnight ignores which of its places was tapped and takes entry randomParameter mod count: 45
// mod 3 = 0 gives [2, 2], 46 gives [2, 0], 47 gives [1, 3]. A Bomber going from [3, 3] to [4, 3]
// has the enemies on [2, 2] and [2, 4] as candidates, but not the one on [4, 4], so 30 mod 2 = 0
// removes the first and 31 mod 2 = 1 the second. A Missionary converts the enemy it jumps, and a
// converted King counts as fallen for its old side.
INSTANTIATE_TEST_SUITE_P(
    Special, Moves,
    ::testing::Values(
        MoveCase{"MadKnightLandsByRandomParameter45", Sparse({{0, 1, "W9"}}), 0, 1, 1, 3, 45,
                 Sparse({{2, 2, "W9"}}, 'B'), "[2, 2]", false},
        MoveCase{"MadKnightLandsByRandomParameter46", Sparse({{0, 1, "W9"}}), 0, 1, 2, 2, 46,
                 Sparse({{2, 0, "W9"}}, 'B'), "[2, 0]", false},
        MoveCase{"MadKnightLandsByRandomParameter47", Sparse({{0, 1, "W9"}}), 0, 1, 2, 0, 47,
                 Sparse({{1, 3, "W9"}}, 'B'), "[1, 3]", false},
        MoveCase{"MadKnightCapturesWhereItLands", Sparse({{0, 1, "W9"}, {2, 0, "B3"}}), 0, 1, 2, 2,
                 1, Sparse({{2, 0, "W9"}}, 'B'), "[2, 0]", true},
        MoveCase{"BomberBlastsByRandomParameter",
                 Sparse({{3, 3, "W13"}, {2, 2, "B1"}, {2, 4, "B2"}, {4, 4, "B3"}}), 3, 3, 4, 3, 31,
                 Sparse({{4, 3, "W13"}, {2, 2, "B1"}, {4, 4, "B3"}}, 'B'), "[4, 3]", true},
        MoveCase{"BomberBlastsFirstCandidate",
                 Sparse({{3, 3, "W13"}, {2, 2, "B1"}, {2, 4, "B2"}, {4, 4, "B3"}}), 3, 3, 4, 3, 30,
                 Sparse({{4, 3, "W13"}, {2, 4, "B2"}, {4, 4, "B3"}}, 'B'), "[4, 3]", true},
        MoveCase{"BomberWithoutVictim", Sparse({{3, 3, "W13"}, {4, 4, "B3"}, {2, 2, "W1"}}), 3, 3,
                 4, 3, 5, Sparse({{4, 3, "W13"}, {4, 4, "B3"}, {2, 2, "W1"}}, 'B'), "[4, 3]",
                 false},
        MoveCase{"BomberBlastsDiplomat", Sparse({{3, 3, "W13"}, {2, 3, "B16"}}), 3, 3, 4, 3, 0,
                 Sparse({{4, 3, "W13"}}, 'B'), "[4, 3]", true},
        MoveCase{"BomberBlastsTheKing", Sparse({{3, 3, "W13"}, {2, 3, "B6"}}), 3, 3, 4, 3, 0,
                 Sparse({{4, 3, "W13"}}, 'B'), "[4, 3]", true, "B"},
        MoveCase{"BomberStepsOntoHidingSpy", Sparse({{3, 3, "W13"}, {4, 3, "B11hm"}}), 3, 3, 4, 3,
                 0, Sparse({{4, 3, "W13"}}, 'B'), "[4, 3]", true},
        MoveCase{"MissionaryConverts", Sparse({{2, 2, "W24"}, {3, 3, "B2"}, {4, 4, "B3"}}), 2, 2, 4,
                 4, 0, Sparse({{3, 3, "W2"}, {4, 4, "W24"}}, 'B'), "[4, 4]", true},
        MoveCase{"MissionaryOverOwnOnlyCaptures",
                 Sparse({{2, 2, "W24"}, {3, 3, "W2"}, {4, 4, "B3"}}), 2, 2, 4, 4, 0,
                 Sparse({{3, 3, "W2"}, {4, 4, "W24"}}, 'B'), "[4, 4]", true},
        MoveCase{"MissionaryQuietMoveConvertsNothing", Sparse({{2, 2, "W24"}}), 2, 2, 4, 4, 0,
                 Sparse({{4, 4, "W24"}}, 'B'), "[4, 4]", false},
        MoveCase{"MissionaryConvertsPrincessKeepingRange",
                 Sparse({{2, 2, "W24"}, {2, 3, "B10p4"}, {2, 4, "B3"}}), 2, 2, 2, 4, 0,
                 Sparse({{2, 3, "W10p4"}, {2, 4, "W24"}}, 'B'), "[2, 4]", true},
        MoveCase{"MissionaryConvertsKingAndItsSideLoses",
                 Sparse({{2, 2, "W24"}, {3, 2, "B6"}, {4, 2, "B3"}}), 2, 2, 4, 2, 0,
                 Sparse({{3, 2, "W6"}, {4, 2, "W24"}}, 'B'), "[4, 2]", true, "B"},
        MoveCase{"MissionaryConvertsKingAndPrinceSucceeds",
                 Sparse({{2, 2, "W24"}, {3, 2, "B6"}, {4, 2, "B3"}, {7, 7, "B14"}}), 2, 2, 4, 2, 0,
                 Sparse({{3, 2, "W6"}, {4, 2, "W24"}, {7, 7, "B6"}}, 'B'), "[4, 2]", true},
        MoveCase{"MissionaryConvertsHidingSpyItPassed",
                 Sparse({{2, 2, "W24"}, {3, 2, "B11hm"}, {4, 2, "B11hm"}}), 2, 2, 4, 2, 0,
                 Sparse({{3, 2, "W11"}, {4, 2, "W24"}}, 'B'), "[4, 2]", true},
        MoveCase{"PrincessGrowsWithCapture", Sparse({{0, 0, "W10p2"}, {2, 0, "B1"}}), 0, 0, 2, 0, 0,
                 Sparse({{2, 0, "W10p3"}}, 'B'), "[2, 0]", true},
        MoveCase{"PrincessQuietMoveKeepsRange", Sparse({{0, 0, "W10p2"}}), 0, 0, 2, 0, 0,
                 Sparse({{2, 0, "W10p2"}}, 'B'), "[2, 0]", false},
        MoveCase{"SpyHidesAfterQuietMove", Sparse({{0, 0, "W11"}, {7, 7, "B1"}}), 0, 0, 1, 1, 0,
                 Sparse({{1, 1, "W11hm"}, {7, 7, "B1"}}, 'B'), "[1, 1]", false},
        MoveCase{"SpyNextToEnemyStaysVisible", Sparse({{0, 0, "W11"}, {2, 2, "B1"}}), 0, 0, 1, 1, 0,
                 Sparse({{1, 1, "W11m"}, {2, 2, "B1"}}, 'B'), "[1, 1]", false},
        MoveCase{"SpyCaptureMakesItVisible", Sparse({{0, 0, "W11hm"}, {1, 1, "B1"}}), 0, 0, 1, 1, 0,
                 Sparse({{1, 1, "W11"}}, 'B'), "[1, 1]", true},
        MoveCase{"EnemyNextToHidingSpyRevealsIt", Sparse({{0, 0, "W11hm"}, {2, 1, "B4"}}, 'B'), 2,
                 1, 1, 1, 0, Sparse({{0, 0, "W11m"}, {1, 1, "B4"}}), "[1, 1]", false},
        MoveCase{"SpyHidesAgainWhenEnemyLeaves", Sparse({{0, 0, "W11m"}, {1, 1, "B4"}}, 'B'), 1, 1,
                 5, 1, 0, Sparse({{0, 0, "W11hm"}, {5, 1, "B4"}}), "[5, 1]", false},
        MoveCase{"AssassinArmsAfterAnyCapture",
                 Sparse({{0, 0, "W12"}, {7, 0, "B4"}, {3, 0, "W1"}}, 'B'), 7, 0, 3, 0, 0,
                 Sparse({{0, 0, "W12a"}, {3, 0, "B4"}}), "[3, 0]", true},
        MoveCase{"AssassinDisarmsAfterQuietMove", Sparse({{0, 0, "W12a"}, {7, 0, "B4"}}, 'B'), 7, 0,
                 6, 0, 0, Sparse({{0, 0, "W12"}, {6, 0, "B4"}}), "[6, 0]", false},
        MoveCase{"AssassinArmsAfterBlast",
                 Sparse({{0, 7, "W12"}, {3, 3, "B13"}, {4, 4, "W1"}}, 'B'), 3, 3, 2, 3, 0,
                 Sparse({{0, 7, "W12a"}, {2, 3, "B13"}}), "[2, 3]", true}),
    CaseName);

// Only the end of the path is reported and emptied by capture; the corner [2, 2] the General turns
// at is not part of the result.
INSTANTIATE_TEST_SUITE_P(
    TwoLeg, Moves,
    ::testing::Values(MoveCase{"GeneralSecondLegCapture", Sparse({{0, 0, "W18"}, {2, 5, "B4"}}), 0,
                               0, 2, 5, 0, Sparse({{2, 5, "W18"}}, 'B'), "[2, 5]", true},
                      MoveCase{"ParatroopersDrop", Sparse({{0, 0, "W17"}}), 0, 0, 1, 5, 0,
                               Sparse({{1, 5, "W17"}}, 'B'), "[1, 5]", false}),
    CaseName);

// The end-of-frame removals come after the OnMoveMaked round, in which the removed pieces
// still stand: a Spy next to them is revealed although they are gone when the move ends.
TEST(MoveOrder, BlastVictimStillCountsInTheRound) {
    // The Bomber leaves [2, 2] and blasts the pawn on [1, 1], the only enemy beside the Spy. If
    // the pawn were taken off before the round, the Spy would find no neighbour and stay hiding.
    TestBoard board(Sparse({{0, 0, "W11hm"}, {1, 1, "B1"}, {2, 2, "W13"}}));
    ASSERT_TRUE(PlayMoveText(board.board, {{2, 2}, {3, 3}, 0}));
    // The h is gone, so the Spy was revealed, while the pawn that revealed it is no longer on the
    // board.
    EXPECT_EQ(board.Text(), Sparse({{0, 0, "W11m"}, {3, 3, "W13"}}));
}

TEST(MoveOrder, PromotedPawnStillCountsInTheRoundAndIsGoneAfter) {
    // The Spy on [5, 1] touches [6, 0] but not [7, 0], so only the old pawn, still on its start
    // place during the round, can reveal it. The Queen on [7, 0] is too far away.
    TestBoard board(Sparse({{6, 0, "W1"}, {5, 1, "B11hm"}, {0, 7, "B12"}}));
    ASSERT_TRUE(PlayMoveText(board.board, {{6, 0}, {7, 0}, 0}));
    // The Black Assassin is armed too, since a promotion changes the power just as a capture does.
    EXPECT_EQ(board.Text(), Sparse({{7, 0, "W5"}, {5, 1, "B11m"}, {0, 7, "B12a"}}));
    EXPECT_EQ(board.At(6, 0).piece, nullptr);
    // The pawn leaves the view exactly once, even though its removal waits until the end of the
    // move.
    EXPECT_EQ(board.view.LinesStartingWith("removed"), std::vector<std::string>{"removed W1"});
}

TEST(MoveOrder, PieceCreatedByTheMoveMissesItsRound) {
    // The converted Assassin is created during the move, so the capture does not arm it.
    TestBoard board(Sparse({{2, 2, "W24"}, {3, 3, "B12"}, {4, 4, "B3"}}));
    ASSERT_TRUE(PlayMoveText(board.board, {{2, 2}, {4, 4}, 0}));
    // The Assassin has changed sides but carries no a. Had it been listening during the round, the
    // capture on [4, 4] would have armed it.
    EXPECT_EQ(board.Text(), Sparse({{3, 3, "W12"}, {4, 4, "W24"}}));
}

// A conversion makes a new piece that follows its new colour's rules. As a Black pawn on row 1 it
// could only step to [0, 1]; as a White one it stands on White's starting row and has the double
// step.
TEST(MoveOrder, ConvertedBlackPawnOnRowOneMayStepTwo) {
    TestBoard board(Sparse({{0, 1, "W24"}, {1, 1, "B1"}, {2, 1, "B3"}}));
    ASSERT_TRUE(PlayMoveText(board.board, {{0, 1}, {2, 1}, 0}));
    EXPECT_EQ(board.Text(), Sparse({{1, 1, "W1"}, {2, 1, "W24"}}, 'W'));
    // The Missionary stands directly in front of the pawn and would block both steps.
    board.board.PlaceAt(2, 1).piece = nullptr;  // clear the way
    EXPECT_EQ(board.Legal(1, 1), "[2, 1] [3, 1]");
}

// Three Kings fall in turn. Each successor must itself be watched as a King, or the fall of the
// second or third would go unnoticed and the game would never end.
TEST(MoveOrder, SuccessorKingReactsToItsOwnFall) {
    TestBoard board(Sparse({{5, 5, "W4"}, {7, 5, "B6"}, {3, 5, "B14"}, {2, 7, "B14"}}));
    ASSERT_EQ(PlayMoveText(board.board, {{5, 5}, {7, 5}, 0})->at(3), "lost none");  // [2, 7] reigns
    // White plays every move of this test, so the turn is handed back to it each time.
    board.board.SetTurnColor(GameColor::White);
    // A quiet move past the Prince on [3, 5] that brings the Rook into row 2. Legality is not
    // checked, so the occupied column does not matter.
    ASSERT_EQ(PlayMoveText(board.board, {{7, 5}, {2, 5}, 0})->at(3), "lost none");
    board.board.SetTurnColor(GameColor::White);
    ASSERT_EQ(PlayMoveText(board.board, {{2, 5}, {2, 7}, 0})->at(3), "lost none");  // [3, 5] reigns
    EXPECT_EQ(board.Text(), Sparse({{2, 7, "W4"}, {3, 5, "B6"}}, 'W'));
    board.board.SetTurnColor(GameColor::White);
    EXPECT_EQ(PlayMoveText(board.board, {{2, 7}, {2, 5}, 0})->at(3), "lost none");
    board.board.SetTurnColor(GameColor::White);
    // The King on [3, 5] was the last one and no Prince is left to follow, so only now does Black
    // lose.
    EXPECT_EQ(PlayMoveText(board.board, {{2, 5}, {3, 5}, 0})->at(3), "lost B");
    // The end of the game is kept as a side to move of Neither.
    EXPECT_EQ(board.board.turnColor(), GameColor::Neither);
}

// A move is turned down for an empty start, a place outside the board or a randomParameter outside
// 0 to 99, and PlayMoveText then returns nothing instead of a report.
TEST(MoveOrder, RefusedMovesChangeNothing) {
    TestBoard board(Sparse({{0, 0, "W4"}}));
    EXPECT_FALSE(PlayMoveText(board.board, {{3, 3}, {4, 4}, 0}));    // empty start
    EXPECT_FALSE(PlayMoveText(board.board, {{0, 0}, {8, 0}, 0}));    // off the board
    EXPECT_FALSE(PlayMoveText(board.board, {{0, 0}, {1, 0}, 100}));  // randomParameter
    // The negative values are given to MakeMove itself, which has to refuse them on its own and
    // say so through isPlayed.
    EXPECT_FALSE(board.board.MakeMove({{0, 0}, {1, 0}, -1}).isPlayed);
    EXPECT_FALSE(board.board.MakeMove({{-1, 0}, {1, 0}, 0}).isPlayed);
    // The text covers the side to move as well, so a refused move must not pass the turn either.
    EXPECT_EQ(board.Text(), Sparse({{0, 0, "W4"}}));
}

}  // namespace
}  // namespace chess::testing
