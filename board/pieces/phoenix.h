#pragma once
// Phoenix: rides along the lines, then the knight leaps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Phoenix final : public PatternPiece<PieceType::Phoenix> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
