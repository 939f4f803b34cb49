/*
 * Counts move sequences depth first: a ply lists one side's moves, makes each virtually, counts
 * the other side's replies and takes the move back before the next. The last ply is counted from
 * the lists without being made. The buffers are shared by the whole recursion, one per remaining
 * depth.
 */
#include "board/perft.h"

namespace chess {

namespace {

int64_t CountLegalMoves(Board& board, GameColor color) {
    int64_t count = 0;
    for (Place& place : board.Places())
        if (place.piece && place.piece->gameColor == color)
            count += static_cast<int64_t>(place.piece->GetLegalPlacesToMove(place).size());
    return count;
}

// One move buffer per ply, kept across calls of the same count.
int64_t Count(Board& board, int depth, GameColor color,
              std::vector<std::vector<VirtualMove>>& plies) {
    if (depth <= 0)
        return 1;
    if (depth == 1)
        return CountLegalMoves(board, color);
    // Indexed by remaining depth, so the deeper calls in the loop below never clear the list being
    // walked here.
    std::vector<VirtualMove>& moves = plies[static_cast<size_t>(depth)];
    moves.clear();
    AppendVirtualMoves(board, color, moves);
    int64_t count = 0;
    for (const VirtualMove& move : moves) {
        move.MakeVirtualMove();
        count += Count(board, depth - 1, Opposite(color), plies);
        move.UnMakeVirtualMove();
    }
    return count;
}

}  // namespace

void AppendVirtualMoves(Board& board, GameColor color, std::vector<VirtualMove>& moves) {
    for (Place& place : board.Places()) {
        if (!place.piece || place.piece->gameColor != color)
            continue;
        // The target's occupant is noted now, while the board is unchanged by this ply.
        for (Place* target : place.piece->GetLegalPlacesToMove(place))
            moves.push_back({&place, target, target->piece});
    }
}

int64_t CountOfPossiblePositions(Board& board, int depth, GameColor color) {
    // Depth 3 needs indexes 2 and 3, hence depth + 1 buffers.
    std::vector<std::vector<VirtualMove>> plies(static_cast<size_t>(depth > 0 ? depth + 1 : 1));
    for (auto& moves : plies)
        moves.reserve(256);
    return Count(board, depth, color, plies);
}

}  // namespace chess
