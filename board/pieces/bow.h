#pragma once
// Bow: slides along the diagonals and captures only by jumping one screen.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Bow final : public PatternPiece<PieceType::Bow> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
