#pragma once
// Courtier: the king steps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Courtier final : public PatternPiece<PieceType::Courtier> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
