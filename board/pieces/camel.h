#pragma once
// Camel: leaps of three places and two sideways.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Camel final : public PatternPiece<PieceType::Camel> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
