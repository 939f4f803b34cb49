// Counting move sequences over the board's own pieces with virtual moves.

#include <algorithm>

#include "board/perft.h"
#include "board_test_support.h"

namespace chess::testing {
namespace {

const char* kClassicStart =
    "B4 B2 B3 B5 B6 B3 B2 B4/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./. . . . . . . ./"
    ". . . . . . . ./. . . . . . . ./W1 W1 W1 W1 W1 W1 W1 W1/W4 W2 W3 W5 W6 W3 W2 W4 W";

TEST(Perft, ClassicStartMatchesTheKnownCounts) {
    // Up to three plies no rule of this game (no check, no castling, no en-passant) changes
    // the counts of classic chess.
    TestBoard board(kClassicStart);
    EXPECT_EQ(CountOfPossiblePositions(board.board, 1, GameColor::White), 20);
    EXPECT_EQ(CountOfPossiblePositions(board.board, 2, GameColor::White), 400);
    EXPECT_EQ(CountOfPossiblePositions(board.board, 3, GameColor::White), 8902);
    EXPECT_EQ(CountOfPossiblePositions(board.board, 0, GameColor::White), 1);
    EXPECT_EQ(board.Text(), kClassicStart);
}

TEST(Perft, VirtualMovesOnlyMoveOccupants) {
    // A pawn one step from promotion, a Bomber next to enemies, a MadKnight: the count sees
    // only the moves, and the board and every piece's state are as before afterwards.
    const std::string position = Sparse({{6, 0, "W1"},
                                         {3, 3, "W13"},
                                         {2, 2, "B1"},
                                         {0, 1, "W9"},
                                         {7, 7, "B6"},
                                         {0, 7, "W12a"},
                                         {5, 5, "B10p2"},
                                         {4, 0, "B11hm"}});
    TestBoard board(position);
    const int64_t twoPlies = CountOfPossiblePositions(board.board, 2, GameColor::White);
    std::vector<VirtualMove> moves;
    AppendVirtualMoves(board.board, GameColor::White, moves);
    int64_t expected = 0;
    for (const VirtualMove& move : moves) {
        move.MakeVirtualMove();
        expected += CountOfPossiblePositions(board.board, 1, GameColor::Black);
        move.UnMakeVirtualMove();
    }
    EXPECT_EQ(twoPlies, expected);
    EXPECT_EQ(board.Text(), position);
    EXPECT_TRUE(board.view.LinesStartingWith("removed").empty());
}

TEST(Perft, GenerationOrderIsPlaceByPlaceThenListOrder) {
    TestBoard board(Sparse({{0, 0, "W6"}, {0, 2, "W27"}, {7, 3, "B6"}}, 'W', 4));
    std::vector<VirtualMove> moves;
    AppendVirtualMoves(board.board, GameColor::White, moves);
    std::vector<std::string> written;
    for (const VirtualMove& move : moves)
        written.push_back(
            FormatPlace(move.startPlace->positionNumber, move.startPlace->positionSymbol) +
            FormatPlace(move.targetPlace->positionNumber, move.targetPlace->positionSymbol));
    // The King's steps, then the Spartan's: its forward ride, then its king steps, [1, 2] twice.
    EXPECT_EQ(written.front(), "[0, 0][0, 1]");
    EXPECT_EQ(written[3], "[0, 2][1, 2]");
    EXPECT_EQ(std::count(written.begin(), written.end(), "[0, 2][1, 2]"), 2);
    EXPECT_EQ(CountOfPossiblePositions(board.board, 1, GameColor::White),
              static_cast<int64_t>(moves.size()));
}

}  // namespace
}  // namespace chess::testing
