#pragma once
// Queen: rides in all eight directions; what a promoted pawn becomes.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Queen final : public PatternPiece<PieceType::Queen> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
