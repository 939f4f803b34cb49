#pragma once
// Assassin: moves to any free place of the board without capturing; right after a move (by
// either side) that removed a piece or changed a kind, it may also capture with a king step.

#include "board/piece.h"

namespace chess {

class Assassin final : public Piece {
  public:
    Assassin(Board& board, GameColor gameColor) : Piece(board, gameColor, PieceType::Assassin) {}

    void OnMoveMaked(bool _isPowerChanged) override { isPowerChanged = _isPowerChanged; }
    const Places& GetLegalPlacesToMove(Place& startPlace) override;
    void SaveState(PlacePosition& entry) const override { entry.isPowerChanged = isPowerChanged; }
    void RestoreState(const PlacePosition& entry) override {
        isPowerChanged = entry.isPowerChanged;
    }

    bool isPowerChanged = false;  // carried by the last OnMoveMaked
};

}  // namespace chess
