/*
 * Checks which places the search's move generator lists for a piece on small set-up boards, and
 * how a side's moves are grouped. Each case goes from a list of pieces through MakePosition and
 * MakeSearchPosition into the form the search plays on. The tests for single pieces mostly compare
 * whole lists, so the order and the repeats count as much as the places do. The last test takes a
 * whole side at once and checks that counting its moves agrees with listing them.
 */
#include "ai/search/move_generation.h"

#include <gtest/gtest.h>

#include "ai/search/evaluation.h"
#include "ai/tests/position_builder.h"
#include "ai/tests/test_values.h"

namespace chess {
namespace {

using namespace search;
using testing::Cell;
using testing::MakePosition;
using testing::PieceAt;
constexpr GameColor W = GameColor::White;
constexpr GameColor B = GameColor::Black;
using P = PieceType;

// Returns the places just as the generator reports them, neither sorted nor freed of repeats.
// `piece` is the row and column of the piece that moves.
std::vector<Cell> PlacesOf(const std::vector<PieceAt>& pieces, Cell piece, int rows = 8,
                           int columns = 8) {
    const Evaluation evaluation(testing::TestPieceValues());
    const SearchPosition position =
        MakeSearchPosition(MakePosition(pieces, rows, columns), evaluation);
    std::vector<Cell> places;
    // A SearchPosition has no side to move; the direction of a Pawn or a Spartan follows from the
    // colour in the piece's own code, so the Black cases need no extra set-up.
    GeneratePieceMoves(position, MakeSquare(piece.first, piece.second),
                       [&](Square to) { places.emplace_back(RowOf(to), ColumnOf(to)); });
    return places;
}

// An empty `expected` means that the piece has no move, except in the general's case, where the
// loop below fills it in.
struct Case {
    const char* name;
    std::vector<PieceAt> pieces;
    Cell piece;
    std::vector<Cell> expected;
};

TEST(MoveGeneration, KindsListTheirPlacesInOrder) {
    // In the rook's case the ride up stops at (4, 3) before its own Knight, the ride right ends on
    // the enemy at (3, 5), the ride down stops before the Diplomat at (1, 3), and the ride left
    // passes over the hiding Spy at (3, 1) as if the place were free. In the first cannon case the
    // piece at (0, 2) is the screen: (0, 1) is a plain step, (0, 2) is not listed, and the next
    // piece behind it, at (0, 5), can be taken.
    const Case cases[] = {
        {"bishop ride",
         {{0, 0, P::Bishop, W}},
         {0, 0},
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},
        {"rook stops before own, ends on enemy, diplomat blocks",
         {{3, 3, P::Rook, W},
          {5, 3, P::Knight, W},
          {3, 5, P::Knight, B},
          {1, 3, P::Diplomat, B},
          {3, 1, P::Spy, B, true}},
         {3, 3},
         {{4, 3}, {3, 4}, {3, 5}, {2, 3}, {3, 2}, {3, 1}, {3, 0}}},
        {"cannon jumps one screen",
         {{0, 0, P::Crossbow, W}, {0, 2, P::Knight, B}, {0, 5, P::Knight, B}},
         {0, 0},
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {0, 1}, {0, 5}}},
        {"cannon: own piece behind the screen",
         {{0, 0, P::Crossbow, W}, {0, 2, P::Knight, W}, {0, 5, P::Knight, W}, {1, 0, P::Pawn, W}},
         {0, 0},
         {{0, 1}}},
        {"cannon with own screen",
         {{0, 0, P::Cannon, W},
          {0, 1, P::Rook, W},
          {0, 4, P::Rook, B},
          {1, 0, P::Pawn, W},
          {1, 1, P::Pawn, W}},
         {0, 0},
         {{0, 4}}},
        {"jester",
         {{3, 3, P::Jester, W}},
         {3, 3},
         {{4, 3}, {5, 3}, {3, 4}, {3, 5}, {2, 3}, {1, 3}, {3, 2}, {3, 1}}},
        {"spartan lists its first place twice",
         {{2, 2, P::Spartan, W}},
         {2, 2},
         {{3, 2},
          {4, 2},
          {5, 2},
          {6, 2},
          {7, 2},
          {2, 3},
          {2, 1},
          {3, 2},
          {1, 2},
          {3, 3},
          {1, 1},
          {3, 1},
          {1, 3}}},
        {"black spartan rides down",
         {{5, 2, P::Spartan, B}, {2, 2, P::Pawn, W}},
         {5, 2},
         {{4, 2}, {3, 2}, {2, 2}, {5, 3}, {5, 1}, {6, 2}, {4, 2}, {6, 3}, {4, 1}, {6, 1}, {4, 3}}},
        {"bull in the corner", {{0, 0, P::Bull, W}}, {0, 0}, {{3, 1}, {1, 3}}},
        {"mad knight", {{0, 1, P::MadKnight, W}}, {0, 1}, {{2, 2}, {2, 0}, {1, 3}}},
        {"miner tunnels",
         {{0, 0, P::Miner, W},
          {1, 0, P::Rook, W},
          {2, 0, P::Rook, W},
          {3, 0, P::Rook, B},
          {0, 1, P::Rook, W},
          {1, 1, P::Rook, W}},
         {0, 0},
         {{3, 0}, {4, 0}, {0, 2}, {2, 2}}},
        {"miner lists an adjacent enemy twice",
         {{0, 0, P::Miner, W}, {1, 0, P::Rook, B}, {0, 1, P::Diplomat, B}, {1, 1, P::Spy, B, true}},
         {0, 0},
         {{1, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 1}}},
        {"general covers the board", {{0, 0, P::General, W}}, {0, 0}, {}},
        {"officer boxed in",
         {{3, 3, P::Officer, W},
          {4, 4, P::Pawn, W},
          {2, 4, P::Pawn, W},
          {4, 2, P::Pawn, W},
          {2, 2, P::Pawn, W}},
         {3, 3},
         {}},
        {"paratroopers",
         {{0, 0, P::Paratroopers, W}},
         {0, 0},
         {{0, 4},
          {4, 0},
          {0, 5},
          {0, 3},
          {1, 4},
          {1, 5},
          {1, 3},
          {4, 1},
          {5, 0},
          {3, 0},
          {5, 1},
          {3, 1},
          {0, 1},
          {1, 0},
          {1, 1}}},
        {"white pawn double step and captures",
         {{1, 3, P::Pawn, W}, {2, 4, P::Knight, B}, {2, 2, P::Briber, B}},
         {1, 3},
         {{2, 3}, {3, 3}, {2, 4}}},
        {"blocked pawn", {{1, 3, P::Pawn, W}, {2, 3, P::Knight, B}}, {1, 3}, {}},
        {"pawn steps onto a hiding spy, double step blocked",
         {{6, 3, P::Pawn, B},
          {5, 3, P::Spy, W, true},
          {4, 3, P::Pawn, W},
          {5, 2, P::Spy, W, true},
          {5, 4, P::Spy, B, true}},
         {6, 3},
         {{5, 3}, {5, 2}}},
        {"bomber never captures",
         {{3, 3, P::Bomber, W}, {3, 4, P::Rook, B}, {4, 3, P::Spy, B, true}},
         {3, 3},
         {{3, 2}, {4, 3}, {2, 3}, {4, 4}, {2, 2}, {4, 2}, {2, 4}}},
        {"princess of length 2",
         {{0, 0, P::Princess, W, false, false, 2}, {0, 1, P::Rook, B}},
         {0, 0},
         {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 2}}},
        {"missionary jumps an adjacent piece",
         {{2, 2, P::Missionary, W},
          {3, 3, P::Knight, B},
          {4, 4, P::Bishop, B},
          {3, 2, P::Rook, W},
          {4, 2, P::Rook, W},
          {2, 3, P::Knight, B}},
         {2, 2},
         {{1, 2}, {0, 2}, {2, 1}, {2, 0}, {4, 4}, {1, 3}, {0, 4}, {3, 1}, {4, 0}, {1, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // A copy, because the general's case adds to it and the table is const.
        std::vector<Cell> expected = c.expected;
        if (std::string(c.name) == "general covers the board") {
            // Every place but the General's own corner, 63 in all.
            for (int r = 0; r < 8; ++r)
                for (int s = 0; s < 8; ++s)
                    if (r != 0 || s != 0)
                        expected.emplace_back(r, s);
            // First-occurrence order: the diagonal first, then the lines of its places.
            EXPECT_EQ(PlacesOf(c.pieces, c.piece).size(), expected.size()) << c.name;
            std::vector<Cell> got = PlacesOf(c.pieces, c.piece);
            // Sorting takes the order out of the comparison, but a repeated place would still
            // fail, as `expected` holds each place once.
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(got, expected) << c.name;
            // The diagonal from (0, 0) has seven places, (1, 1) to (7, 7), so its last one stands
            // at index 6.
            EXPECT_EQ(PlacesOf(c.pieces, c.piece)[6], Cell(7, 7)) << c.name;
            continue;
        }
        EXPECT_EQ(PlacesOf(c.pieces, c.piece), expected) << c.name;
    }
}

TEST(MoveGeneration, AssassinListsEveryFreePlaceAndWhenArmedItsNeighboursAgain) {
    const std::vector<PieceAt> board = {{0, 0, P::Assassin, W},
                                        {0, 1, P::Rook, B},
                                        {0, 2, P::Spy, W, true},
                                        {0, 3, P::Diplomat, B}};
    std::vector<Cell> free;
    // The only free place in row 0: the hiding Spy on (0, 2) counts as free, while the Rook and
    // the Diplomat do not. With the twelve places of rows 1 to 3 that makes 13.
    free.emplace_back(0, 2);
    for (int r = 0; r < 4; ++r)
        for (int s = 0; s < 4; ++s)
            if (r > 0)
                free.emplace_back(r, s);
    EXPECT_EQ(PlacesOf(board, {0, 0}, 4, 4), free);
    std::vector<PieceAt> armed = board;
    armed[0].isPowerChanged = true;
    std::vector<Cell> expected = free;
    // The Rook's place (0, 1) appears only now, since it is not free; (1, 0) and (1, 1) are listed
    // a second time. The list grows from 13 to 16.
    for (Cell c : std::vector<Cell>{{0, 1}, {1, 0}, {1, 1}})
        expected.push_back(c);
    EXPECT_EQ(PlacesOf(armed, {0, 0}, 4, 4), expected);
}

TEST(MoveGeneration, GroupsCapturesThenQuietThenPawnMoves) {
    const Evaluation evaluation(testing::TestPieceValues());
    const SearchPosition position = MakeSearchPosition(MakePosition({{1, 0, P::Pawn, W},
                                                                     {2, 1, P::Knight, B},
                                                                     {0, 0, P::Rook, W},
                                                                     {0, 1, P::Spy, W, true},
                                                                     {3, 3, P::King, W}}),
                                                       evaluation);
    MoveList list;
    // The generator works in a buffer the caller owns, so one must exist before the call.
    auto scratch = std::make_unique<GenerationScratch>();
    // A mask of 0 excludes no kind.
    GenerateMoves(position, kWhite, 0, list, *scratch);
    // Stops the test before the indexes below, which count back from the end, could leave the
    // list.
    ASSERT_GE(list.count, 4);
    // Captures: the rook onto its own hiding Spy, the pawn's capture; then the rest.
    EXPECT_EQ(list.captureCount, 2);
    // The Rook on (0, 0) comes before the Pawn on (1, 0), and its own hiding Spy counts as a
    // capture because the place is occupied.
    EXPECT_EQ(list.moves[0], (Move{MakeSquare(0, 0), MakeSquare(0, 1)}));
    EXPECT_EQ(list.moves[1], (Move{MakeSquare(1, 0), MakeSquare(2, 1)}));
    // The Pawn's quiet steps close the list, the single step before the double one, after the
    // quiet moves of the Rook and the King.
    EXPECT_EQ(list.moves[list.count - 2], (Move{MakeSquare(1, 0), MakeSquare(2, 0)}));
    EXPECT_EQ(list.moves[list.count - 1], (Move{MakeSquare(1, 0), MakeSquare(3, 0)}));
    // Without the Pawn the count drops by three: its capture on (2, 1), its step to (2, 0) and its
    // double step to (3, 0).
    EXPECT_EQ(CountMoves(position, kWhite, 0), list.count);
    // Excluded kinds do not move.
    EXPECT_EQ(CountMoves(position, kWhite, ExcludedKindMask(std::vector<PieceType>{P::Pawn})),
              list.count - 3);
}

}  // namespace
}  // namespace chess
