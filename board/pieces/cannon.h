#pragma once
// Cannon: slides in all eight directions and captures only by jumping one screen.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Cannon final : public PatternPiece<PieceType::Cannon> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
