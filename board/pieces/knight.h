#pragma once
// Knight: the eight knight leaps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Knight final : public PatternPiece<PieceType::Knight> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
