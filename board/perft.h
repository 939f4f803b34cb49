#pragma once
// The count of move sequences of a given length from a position, over the board's own pieces
// and virtual moves (only occupants move): the oracle every faster move generator is checked
// against, and the figure of the perft benchmark.

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/virtual_move.h"

namespace chess {

// The moves of `color` in generation order: places row by row from row 0, within a row from
// column 0, and each piece's legal places in list order (duplicates kept). Appends to `moves`.
void AppendVirtualMoves(Board& board, GameColor color, std::vector<VirtualMove>& moves);

// The number of legal moves if depth is 1; otherwise the sum, over every move of `color` made
// and unmade virtually, of the count for depth - 1 and the other side. 1 for depth 0. The
// board's occupants are as before when it returns. Allocates nothing per node once its
// buffers have grown.
int64_t CountOfPossiblePositions(Board& board, int depth, GameColor color);

}  // namespace chess
