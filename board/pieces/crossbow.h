#pragma once
// Crossbow: slides along the lines and captures only by jumping one screen.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Crossbow final : public PatternPiece<PieceType::Crossbow> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
