#pragma once
// Warship: rides along its column, then the diagonal steps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Warship final : public PatternPiece<PieceType::Warship> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
