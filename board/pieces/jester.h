#pragma once
// Jester: rides of two places along the four lines.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Jester final : public PatternPiece<PieceType::Jester> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
