#pragma once
// Missionary: one or two places in any direction over free places, or a jump over an adjacent
// piece onto an enemy directly behind it. A jumped enemy is converted: it leaves at the end of
// the move and a piece of the same kind for the Missionary's side takes its place at once.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Missionary final : public PatternPiece<PieceType::Missionary> {
  public:
    using PatternPiece::PatternPiece;

    bool MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) override;
};

}  // namespace chess
