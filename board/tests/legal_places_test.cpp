// Legal places of every kind, in list order, on positions read from their text.

#include <set>

#include "board_test_support.h"

namespace chess::testing {
namespace {

// One position, the place asked about and the whole list expected for it, joined by spaces. An
// empty string means that the piece has no legal place. Places that a kind lists twice have to
// appear twice here.
struct LegalCase {
    const char* name;
    std::string position;
    int row;
    int column;
    std::string expected;
};

class LegalPlaces : public ::testing::TestWithParam<LegalCase> {};

// The order is part of the result, not just the set of places: a MadKnight lands on the list entry
// picked by its randomParameter, so a reordered list would send it elsewhere.
TEST_P(LegalPlaces, ListInOrder) {
    const LegalCase& c = GetParam();
    TestBoard board(c.position);
    EXPECT_EQ(board.Legal(c.row, c.column), c.expected) << c.position;
}

// GoogleTest accepts only letters, digits and underscores here, and the names must differ within
// one instantiation.
std::string CaseName(const ::testing::TestParamInfo<LegalCase>& info) {
    return info.param.name;
}

// Nearest place first. It fits only when nothing stands on this diagonal.
const std::string kDiagonalFromCorner = "[1, 1] [2, 2] [3, 3] [4, 4] [5, 5] [6, 6] [7, 7]";

// In the position text h marks a hiding Spy. Riders pass it as if the place were free, whichever
// side it is on, while a Spy without h blocks. W22 rides freely up to the first piece and then
// captures only the next one behind it: with a screen on [0, 2] and an enemy on [0, 5] it gets [0,
// 1] and [0, 5], but not [0, 3] or [0, 4]. An own piece or a Diplomat behind the screen gives
// nothing. W24 reaches two places at most, so its screen must be adjacent and its victim right
// behind it.
INSTANTIATE_TEST_SUITE_P(
    Scanning, LegalPlaces,
    ::testing::Values(
        LegalCase{"RideFromCorner", Sparse({{0, 0, "W3"}}), 0, 0, kDiagonalFromCorner},
        LegalCase{"RideStopsBeforeOwnEndsOnEnemy",
                  Sparse({{0, 0, "W4"}, {3, 0, "W1"}, {0, 4, "B1"}}), 0, 0,
                  "[1, 0] [2, 0] [0, 1] [0, 2] [0, 3] [0, 4]"},
        LegalCase{"EnemyDiplomatStopsRide", Sparse({{0, 0, "W4"}, {3, 0, "W1"}, {0, 4, "B16"}}), 0,
                  0, "[1, 0] [2, 0] [0, 1] [0, 2] [0, 3]"},
        LegalCase{"RidePassesHidingSpiesOfBothSides",
                  Sparse({{0, 0, "W4"}, {2, 0, "W11hm"}, {0, 3, "B11hm"}}), 0, 0,
                  "[1, 0] [2, 0] [3, 0] [4, 0] [5, 0] [6, 0] [7, 0] [0, 1] [0, 2] [0, 3] [0, 4] "
                  "[0, 5] [0, 6] [0, 7]"},
        LegalCase{"VisibleSpyBlocksLikeAnyPiece", Sparse({{0, 0, "W4"}, {0, 3, "B11m"}}, 'W', 4), 0,
                  0, "[1, 0] [2, 0] [3, 0] [4, 0] [5, 0] [6, 0] [7, 0] [0, 1] [0, 2] [0, 3]"},
        LegalCase{"CannonJumpsOwnScreen",
                  Sparse({{0, 0, "W22"}, {1, 0, "W1"}, {0, 2, "W2"}, {0, 5, "B2"}}), 0, 0,
                  "[0, 1] [0, 5]"},
        LegalCase{"CannonJumpsEnemyScreen",
                  Sparse({{0, 0, "W22"}, {1, 0, "W1"}, {0, 2, "B2"}, {0, 5, "B2"}}), 0, 0,
                  "[0, 1] [0, 5]"},
        LegalCase{"CannonNoCaptureOfOwnBehindScreen",
                  Sparse({{0, 0, "W22"}, {1, 0, "W1"}, {0, 2, "B2"}, {0, 5, "W2"}}), 0, 0,
                  "[0, 1]"},
        LegalCase{"CannonNoCaptureOfDiplomatBehindScreen",
                  Sparse({{0, 0, "W22"}, {1, 0, "W1"}, {0, 2, "B2"}, {0, 5, "B16"}}), 0, 0,
                  "[0, 1]"},
        LegalCase{"CannonIgnoresHidingSpies",
                  Sparse({{0, 0, "W22"},
                          {1, 0, "W1"},
                          {0, 1, "B11hm"},
                          {0, 2, "B2"},
                          {0, 3, "B11hm"},
                          {0, 5, "B2"}}),
                  0, 0, "[0, 1] [0, 5]"},
        LegalCase{"ShortCannonRideCapturesOnlyBehindAdjacentScreen",
                  Sparse({{0, 0, "W24"}, {0, 1, "B1"}, {0, 3, "B2"}}), 0, 0,
                  "[1, 0] [2, 0] [1, 1] [2, 2]"},
        LegalCase{"ShortCannonRideCapture", Sparse({{0, 0, "W24"}, {0, 1, "B1"}, {0, 2, "B2"}}), 0,
                  0, "[1, 0] [2, 0] [0, 2] [1, 1] [2, 2]"}),
    CaseName);

// A double step needs the colour's own starting row, 1 for White and 6 for Black, and both places
// free. Most capture cases put a pawn on [4, 3] to block the step, so that only the diagonals
// remain, right before left. A hiding enemy Spy can be taken there although its place looks free,
// but a Briber, a Diplomat or an own Spy cannot. The Queen lists straight lines before diagonals,
// and the King right, left, up, down and then the corners.
INSTANTIATE_TEST_SUITE_P(
    Classic, LegalPlaces,
    ::testing::Values(
        LegalCase{"PawnDoubleStep", Sparse({{1, 3, "W1"}}), 1, 3, "[2, 3] [3, 3]"},
        LegalCase{"PawnBlocked", Sparse({{1, 3, "W1"}, {2, 3, "B1"}}), 1, 3, ""},
        LegalCase{"PawnSecondPlaceBlocked", Sparse({{1, 3, "W1"}, {3, 3, "B1"}}), 1, 3, "[2, 3]"},
        LegalCase{"PawnStepsOntoHidingSpy", Sparse({{1, 3, "W1"}, {2, 3, "B11hm"}}), 1, 3,
                  "[2, 3] [3, 3]"},
        LegalCase{"BlackPawnDoubleStep", Sparse({{6, 2, "B1"}}), 6, 2, "[5, 2] [4, 2]"},
        LegalCase{"BlackPawnOnRowOneSingleStep", Sparse({{1, 2, "B1"}}), 1, 2, "[0, 2]"},
        LegalCase{"WhitePawnOnRowSixSingleStep", Sparse({{6, 2, "W1"}}), 6, 2, "[7, 2]"},
        LegalCase{"PawnCapturesRightThenLeft",
                  Sparse({{3, 3, "W1"}, {4, 3, "B1"}, {4, 4, "B2"}, {4, 2, "B11hm"}}), 3, 3,
                  "[4, 4] [4, 2]"},
        LegalCase{"PawnNeverCapturesBriberOrDiplomat",
                  Sparse({{3, 3, "W1"}, {4, 3, "B1"}, {4, 4, "B7"}, {4, 2, "B16"}}), 3, 3, ""},
        LegalCase{"PawnNeverCapturesOwnHidingSpy",
                  Sparse({{3, 3, "W1"}, {4, 3, "B1"}, {4, 4, "W11hm"}}), 3, 3, ""},
        LegalCase{"KnightFromCorner", Sparse({{0, 0, "W2"}}), 0, 0, "[2, 1] [1, 2]"},
        LegalCase{"KnightOrder", Sparse({{3, 3, "W2"}}), 3, 3,
                  "[5, 4] [5, 2] [4, 5] [2, 5] [1, 2] [2, 1] [1, 4] [4, 1]"},
        LegalCase{"QueenOrder", Sparse({{0, 0, "W5"}, {2, 0, "W1"}, {0, 2, "W1"}}), 0, 0,
                  "[1, 0] [0, 1] " + kDiagonalFromCorner},
        LegalCase{"KingOrder", Sparse({{3, 3, "W6"}, {4, 4, "B6"}}), 3, 3,
                  "[3, 4] [3, 2] [4, 3] [2, 3] [4, 4] [2, 2] [4, 2] [2, 4]"},
        LegalCase{"ExtraKingMovesLikeKing", Sparse({{0, 0, "W15"}, {1, 0, "W1"}}), 0, 0,
                  "[0, 1] [1, 1]"},
        LegalCase{"PrinceMovesLikeKing", Sparse({{7, 7, "B14"}}, 'B'), 7, 7,
                  "[7, 6] [6, 7] [6, 6]"}),
    CaseName);

// A Diplomat neither captures nor can be captured by a move, so lines stop short of it. W23 needs
// an own piece as screen: with its Knight on [0, 1] it takes [0, 4], with an enemy there it gets
// nothing. The Spartan shows that lists are joined without removing repeats: [3, 2] comes first
// from the ride up the column and again from the single steps. Its ride goes up for White and down
// for Black. The Pegasus list is the Bull's leaps followed by the Knight's.
INSTANTIATE_TEST_SUITE_P(
    LeapersAndRiders, LegalPlaces,
    ::testing::Values(
        LegalCase{"DiplomatOnlyFreePlaces",
                  Sparse({{3, 3, "W16"}, {3, 5, "B4"}, {4, 3, "B1"}, {2, 2, "B2"}, {1, 3, "B1"}}),
                  3, 3,
                  "[3, 4] [3, 2] [3, 1] [3, 0] [2, 3] [4, 4] [5, 5] [6, 6] [7, 7] [4, 2] [5, 1] "
                  "[6, 0] [2, 4] [1, 5] [0, 6]"},
        LegalCase{"NoPieceListsDiplomat", Sparse({{3, 3, "W16"}, {3, 6, "B5"}}), 3, 6,
                  "[4, 6] [5, 6] [6, 6] [7, 6] [3, 7] [2, 6] [1, 6] [0, 6] [3, 5] [3, 4] "
                  "[4, 7] [2, 7] [4, 5] [5, 4] [6, 3] [7, 2] [2, 5] [1, 4] [0, 3]"},
        LegalCase{"CannonCapturesBehindOwnScreen",
                  Sparse({{0, 0, "W23"}, {1, 0, "W1"}, {1, 1, "W1"}, {0, 1, "W2"}, {0, 4, "B2"}}),
                  0, 0, "[0, 4]"},
        LegalCase{"CannonNothingBehindEnemy",
                  Sparse({{0, 0, "W23"}, {1, 0, "W1"}, {1, 1, "W1"}, {0, 1, "B2"}}), 0, 0, ""},
        LegalCase{"Bow", Sparse({{0, 0, "W21"}, {2, 2, "B1"}, {5, 5, "B2"}}), 0, 0,
                  "[1, 1] [5, 5]"},
        LegalCase{"Jester", Sparse({{3, 3, "W26"}}), 3, 3,
                  "[4, 3] [5, 3] [3, 4] [3, 5] [2, 3] [1, 3] [3, 2] [3, 1]"},
        LegalCase{"WhiteSpartan", Sparse({{2, 2, "W27"}}), 2, 2,
                  "[3, 2] [4, 2] [5, 2] [6, 2] [7, 2] [2, 3] [2, 1] [3, 2] [1, 2] [3, 3] [1, 1] "
                  "[3, 1] [1, 3]"},
        LegalCase{"BlackSpartan", Sparse({{5, 5, "B27"}}, 'B'), 5, 5,
                  "[4, 5] [3, 5] [2, 5] [1, 5] [0, 5] [5, 6] [5, 4] [6, 5] [4, 5] [6, 6] [4, 4] "
                  "[6, 4] [4, 6]"},
        LegalCase{"BullFromCorner", Sparse({{0, 0, "W28"}}), 0, 0, "[3, 1] [1, 3]"},
        LegalCase{"CamelFromCorner", Sparse({{0, 0, "W29"}}), 0, 0, "[3, 2] [2, 3]"},
        LegalCase{"Warship", Sparse({{3, 3, "W30"}, {5, 3, "B1"}, {1, 3, "W1"}}), 3, 3,
                  "[4, 3] [5, 3] [2, 3] [4, 4] [2, 2] [4, 2] [2, 4]"},
        LegalCase{"MerchantShip", Sparse({{3, 1, "W31"}}, 'W', 4), 3, 1,
                  "[3, 2] [3, 3] [3, 0] [4, 2] [2, 0] [4, 0] [2, 2]"},
        LegalCase{"Pegasus", Sparse({{0, 0, "W32"}}), 0, 0, "[3, 1] [1, 3] [2, 1] [1, 2]"},
        LegalCase{"Griffin", Sparse({{0, 0, "W33"}, {3, 3, "B1"}}), 0, 0,
                  "[1, 1] [2, 2] [3, 3] [2, 1] [1, 2]"},
        LegalCase{"Phoenix", Sparse({{0, 0, "W34"}, {1, 0, "W1"}, {0, 1, "W1"}}), 0, 0,
                  "[2, 1] [1, 2]"},
        LegalCase{"Dragon", Sparse({{0, 0, "W35"}, {1, 0, "W1"}, {0, 1, "W1"}, {1, 1, "B1"}}), 0, 0,
                  "[1, 1] [2, 1] [1, 2]"},
        LegalCase{"Courtier", Sparse({{0, 3, "W25"}}, 'W', 4), 0, 3, "[0, 2] [1, 3] [1, 2]"},
        LegalCase{"Briber", Sparse({{0, 0, "W7"}, {1, 1, "B1"}}), 0, 0, "[0, 1] [1, 0] [1, 1]"},
        LegalCase{"MadKnight", Sparse({{0, 1, "W9"}}), 0, 1, "[2, 2] [2, 0] [1, 3]"}),
    CaseName);

// The number after the side is the count of columns; with 1 the lists stay within column 0. An
// Assassin reaches any free place, even past other pieces, and when armed its neighbours are
// added, so the free [2, 0] appears twice. A Miner goes through an unbroken run of pieces, listing
// the enemies in it and the first free place behind: own pawns on [1, 0] and [2, 0] and an enemy
// on [3, 0] give [3, 0] and [4, 0]. A hiding Spy counts as free and ends the run. The number after
// p is the Princess's range.
INSTANTIATE_TEST_SUITE_P(
    Special, LegalPlaces,
    ::testing::Values(
        LegalCase{"SpyKingSteps", Sparse({{0, 0, "W11"}, {1, 1, "B1"}}), 0, 0,
                  "[0, 1] [1, 0] [1, 1]"},
        LegalCase{"AssassinUnarmedFreePlacesOnly", Sparse({{0, 0, "W12"}, {1, 0, "B1"}}, 'W', 1), 0,
                  0, "[2, 0] [3, 0] [4, 0] [5, 0] [6, 0] [7, 0]"},
        LegalCase{"AssassinArmedCapturesNeighbour", Sparse({{3, 0, "W12a"}, {4, 0, "B1"}}, 'W', 1),
                  3, 0, "[0, 0] [1, 0] [2, 0] [5, 0] [6, 0] [7, 0] [4, 0] [2, 0]"},
        LegalCase{"AssassinNeverCapturesDiplomat",
                  Sparse({{3, 0, "W12a"}, {4, 0, "B16"}, {2, 0, "W1"}}, 'W', 1), 3, 0,
                  "[0, 0] [1, 0] [5, 0] [6, 0] [7, 0]"},
        LegalCase{"BomberStepsOntoFreePlacesOnly",
                  Sparse({{0, 0, "W13"}, {1, 0, "B1"}, {0, 1, "B11hm"}}), 0, 0, "[0, 1] [1, 1]"},
        LegalCase{"MinerTunnelsThroughRun",
                  Sparse({{0, 0, "W8"}, {1, 0, "W1"}, {2, 0, "W1"}, {3, 0, "B1"}}, 'W', 1), 0, 0,
                  "[3, 0] [4, 0]"},
        LegalCase{"MinerListsAdjacentEnemyTwice", Sparse({{0, 0, "W8"}, {1, 0, "B1"}}, 'W', 1), 0,
                  0, "[1, 0] [1, 0] [2, 0]"},
        LegalCase{"MinerStopsAtHidingSpy",
                  Sparse({{0, 0, "W8"}, {1, 0, "W1"}, {2, 0, "B11hm"}, {3, 0, "B1"}}, 'W', 1), 0, 0,
                  "[2, 0]"},
        LegalCase{"MinerRunToTheEdge",
                  Sparse({{4, 0, "W8"}, {5, 0, "B1"}, {6, 0, "B1"}, {7, 0, "B16"}}, 'W', 1), 4, 0,
                  "[5, 0] [5, 0] [6, 0] [3, 0]"},
        LegalCase{"PrincessRange", Sparse({{0, 0, "W10p3"}}, 'W', 1), 0, 0, "[1, 0] [2, 0] [3, 0]"},
        LegalCase{"PrincessStartsAtOne", Sparse({{0, 0, "W10"}, {1, 1, "B1"}}), 0, 0,
                  "[1, 0] [0, 1] [1, 1]"}),
    CaseName);

// The second leg starts only from a first place that is really empty. The Sergeant captures on [1,
// 0] but turns only at [0, 1], and the Officer may step onto a hiding Spy but not go on from it.
// Paratroopers land four places away, spread to the places around the landing, and finally list
// their own neighbours. An enemy on [0, 4] removes that landing with its whole group and cannot be
// captured there.
INSTANTIATE_TEST_SUITE_P(
    TwoLeg, LegalPlaces,
    ::testing::Values(
        LegalCase{"OfficerBoxedIn",
                  Sparse({{3, 3, "W20"}, {4, 4, "W1"}, {2, 4, "W1"}, {4, 2, "W1"}, {2, 2, "W1"}}),
                  3, 3, ""},
        LegalCase{"SergeantCapturesAdjacentAndGoesOn", Sparse({{0, 0, "W19"}, {1, 0, "B1"}}), 0, 0,
                  "[1, 0] [0, 1] [1, 2] [2, 3] [3, 4] [4, 5] [5, 6] [6, 7]"},
        LegalCase{"SecondLegNotFromHidingSpy", Sparse({{0, 0, "W20"}, {1, 1, "B11hm"}}, 'W', 4), 0,
                  0, "[1, 1]"},
        LegalCase{"Paratroopers", Sparse({{0, 0, "W17"}}), 0, 0,
                  "[0, 4] [4, 0] [0, 5] [0, 3] [1, 4] [1, 5] [1, 3] [4, 1] [5, 0] [3, 0] [5, 1] "
                  "[3, 1] [0, 1] [1, 0] [1, 1]"},
        LegalCase{"ParatroopersBlockedLanding", Sparse({{0, 0, "W17"}, {0, 4, "B1"}}), 0, 0,
                  "[4, 0] [4, 1] [5, 0] [3, 0] [5, 1] [3, 1] [0, 1] [1, 0] [1, 1]"}),
    CaseName);

// On the empty board 64 - 1 = 63 places remain. The length alone could hide a repeat balanced by a
// gap, so the set is counted as well. Plain tests can share the name LegalPlaces because the
// parameterized suites carry their instantiation name in front.
TEST(LegalPlaces, GeneralFromCornerReachesEveryOtherPlaceOnce) {
    TestBoard board(Sparse({{0, 0, "W18"}}));
    auto lines = LegalPlacesText(board.board, 0, 0);
    // The assertion ends the test here, before the lines below dereference an absent result.
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 63u);
    EXPECT_EQ(std::set<std::string>(lines->begin(), lines->end()).size(), 63u);
    // The first diagonal is listed to its end before any second leg.
    EXPECT_EQ(Join({lines->begin(), lines->begin() + 7}), kDiagonalFromCorner);
    EXPECT_EQ((*lines)[7], "[2, 1]");  // the first second-leg place: up from [1, 1]
}

// Row 8 is just past the last row, 7. The two answers must stay distinct: an empty place on the
// board is a valid question with an empty list.
TEST(LegalPlaces, OffTheBoardOrEmpty) {
    TestBoard board(Sparse({{0, 0, "W4"}}));
    EXPECT_EQ(board.Legal(8, 0), "off the board");
    EXPECT_EQ(board.Legal(3, 3), "");
}

// The returned reference points into the piece, so the next call writes over what an earlier
// caller still holds. Whoever needs the old places must copy them first.
TEST(LegalPlaces, ScanReusesThePiecesOwnList) {
    TestBoard board(Sparse({{0, 0, "W5"}}));
    Piece* queen = board.At(0, 0).piece;
    const Piece::Places& first = queen->GetLegalPlacesToMove(board.At(0, 0));
    // The buffer's address has to be taken before the second call. Both references name the same
    // vector, so reading it afterwards would compare the address with itself.
    const Place* const* storage = first.data();
    const Piece::Places& second = queen->GetLegalPlacesToMove(board.At(0, 0));
    EXPECT_EQ(&first, &second);
    // Equal addresses show that the second scan of the unchanged position filled the existing
    // buffer instead of allocating a new one.
    EXPECT_EQ(second.data(), storage);
}

}  // namespace
}  // namespace chess::testing
