#pragma once
// Prince: the king steps; when its side's King falls, the first Prince in scan order becomes
// the new King on its own place.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Prince final : public PatternPiece<PieceType::Prince> {
  public:
    using PatternPiece::PatternPiece;

    // Puts a King of this side on targetPlace (the Prince's own) and leaves the board.
    void TransformToKing(Place& targetPlace);
};

}  // namespace chess
