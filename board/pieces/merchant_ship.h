#pragma once
// MerchantShip: rides along its row, then the diagonal steps.

#include "board/pieces/pattern_piece.h"

namespace chess {

class MerchantShip final : public PatternPiece<PieceType::MerchantShip> {
  public:
    using PatternPiece::PatternPiece;
};

}  // namespace chess
