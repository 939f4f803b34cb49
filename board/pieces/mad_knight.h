#pragma once
// MadKnight: the knight leaps, but the tapped place only chooses the piece: it lands on the
// place its randomParameter picks from its own list, the same on every client.

#include "board/pieces/pattern_piece.h"

namespace chess {

class MadKnight final : public PatternPiece<PieceType::MadKnight> {
  public:
    using PatternPiece::PatternPiece;

    bool MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) override;
};

}  // namespace chess
