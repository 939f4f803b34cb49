#pragma once
// Briber: the king steps; no pawn can capture it.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Briber final : public PatternPiece<PieceType::Briber> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
