/*
 * Prepare arms the removal reaction; OnRemoved then looks for a successor, and does nothing while
 * the board is closing.
 */
#include "board/pieces/king.h"

#include "board/board.h"
#include "board/pieces/prince.h"

namespace chess {

void King::Prepare() {
    Piece::Prepare();
    isShouldExecuteOnRemove = true;
}

void King::OnRemoved() {
    if (!isShouldExecuteOnRemove || board().isClosing())
        return;
    for (Place& place : board().Places()) {
        Piece* piece = place.piece;
        if (piece && piece->pieceType == PieceType::Prince && piece->gameColor == gameColor) {
            static_cast<Prince*>(piece)->TransformToKing(place);
            // Stopping here leaves further Princes unchanged and skips SideLost.
            return;
        }
    }
    board().SideLost(gameColor);
}

}  // namespace chess
