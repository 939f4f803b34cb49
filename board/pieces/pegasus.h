#pragma once
// Pegasus: the bull leaps, then the knight leaps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Pegasus final : public PatternPiece<PieceType::Pegasus> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
