#pragma once
// Griffin: rides along the diagonals, then the knight leaps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Griffin final : public PatternPiece<PieceType::Griffin> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
