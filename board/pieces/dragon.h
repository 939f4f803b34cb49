#pragma once
// Dragon: rides in all eight directions, then the knight leaps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Dragon final : public PatternPiece<PieceType::Dragon> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
