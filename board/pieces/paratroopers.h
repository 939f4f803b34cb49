#pragma once
// Paratroopers: drops four places along a line onto a free place and may take a king step from
// there; or takes a king step from its start.

#include "board/pieces/two_leg_piece.h"

namespace chess {

class Paratroopers final : public TwoLegPiece {
  public:
    Paratroopers(Board& board, GameColor gameColor)
        : TwoLegPiece(board, gameColor, PieceType::Paratroopers, two_leg::kParatroopers) {}
};

}  // namespace chess
