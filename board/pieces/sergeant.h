#pragma once
// Sergeant: steps along the lines, then from an empty place rides diagonally.

#include "board/pieces/two_leg_piece.h"

namespace chess {

class Sergeant final : public TwoLegPiece {
  public:
    Sergeant(Board& board, GameColor gameColor)
        : TwoLegPiece(board, gameColor, PieceType::Sergeant, two_leg::kSergeant) {}
};

}  // namespace chess
