#pragma once
// Officer: steps diagonally, then from an empty place rides along the lines.

#include "board/pieces/two_leg_piece.h"

namespace chess {

class Officer final : public TwoLegPiece {
  public:
    Officer(Board& board, GameColor gameColor)
        : TwoLegPiece(board, gameColor, PieceType::Officer, two_leg::kOfficer) {}
};

}  // namespace chess
