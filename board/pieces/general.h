#pragma once
// General: rides diagonally, then from an empty place along the lines.

#include "board/pieces/two_leg_piece.h"

namespace chess {

class General final : public TwoLegPiece {
  public:
    General(Board& board, GameColor gameColor)
        : TwoLegPiece(board, gameColor, PieceType::General, two_leg::kGeneral) {}
};

}  // namespace chess
