#pragma once
// King (and ExtraKing, which keeps kind 15): the king steps. Its removal, in whatever way,
// hands the crown to the first Prince of its side in scan order, or loses the game for its
// side; the reaction is armed when the King first becomes active.

#include "board/pieces/pattern_piece.h"

namespace chess {

class King final : public PatternPiece<PieceType::King> {
  public:
    King(Board& board, GameColor gameColor, PieceType pieceType)
        : PatternPiece(board, gameColor, pieceType) {}

    void Prepare() override;
    // The crown passes to a Prince, or the side loses.
    void OnRemoved() override;
    void SetRemovalReaction(bool isOn) override { isShouldExecuteOnRemove = isOn; }

    bool isShouldExecuteOnRemove = false;
};

}  // namespace chess
