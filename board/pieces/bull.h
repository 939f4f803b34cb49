#pragma once
// Bull: leaps of three places and one sideways.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Bull final : public PatternPiece<PieceType::Bull> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
