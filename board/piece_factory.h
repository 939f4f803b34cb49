#pragma once
// The behaviour of each kind: kind n gets the class of the same name; King and ExtraKing both
// get the King's.

#include <memory>

#include "board/piece.h"

namespace chess {

// nullptr for Neither or a number that names no kind.
std::unique_ptr<Piece> CreatePiece(Board& board, PieceType pieceType, GameColor gameColor);

}  // namespace chess
