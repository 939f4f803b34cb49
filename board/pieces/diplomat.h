#pragma once
// Diplomat: rides in all eight directions onto free places only; it never captures and no piece
// can capture it.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Diplomat final : public PatternPiece<PieceType::Diplomat> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
