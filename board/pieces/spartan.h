#pragma once
// Spartan: a ride straight forward, then the king steps (the first place forward is listed twice
// when it can be entered).

#include "board/pieces/pattern_piece.h"

namespace chess {

class Spartan final : public PatternPiece<PieceType::Spartan> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
