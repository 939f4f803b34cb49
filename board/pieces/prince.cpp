/*
 * Replaces a Prince with a King of its colour, King first, then SelfDestroy.
 */
#include "board/pieces/prince.h"

#include "board/board.h"

namespace chess {

void Prince::TransformToKing(Place& targetPlace) {
    board().InitializePiece(targetPlace, PieceType::King, gameColor);
    SelfDestroy();
}

}  // namespace chess
