#pragma once
// Rook: rides along the four lines.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Rook final : public PatternPiece<PieceType::Rook> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
