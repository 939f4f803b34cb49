#pragma once
// Bishop: rides along the four diagonals.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Bishop final : public PatternPiece<PieceType::Bishop> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
