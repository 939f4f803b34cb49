#pragma once
// Princess: rides in all eight directions of moveLength places, one at first and one more with
// every capture; she shows the number on her piece.

#include "board/piece.h"

namespace chess {

class Princess final : public Piece {
  public:
    Princess(Board& board, GameColor gameColor) : Piece(board, gameColor, PieceType::Princess) {}

    void Prepare() override;
    const Places& GetLegalPlacesToMove(Place& startPlace) override;
    bool MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) override;
    void SaveState(PlacePosition& entry) const override { entry.moveLength = moveLength; }
    void RestoreState(const PlacePosition& entry) override { moveLength = entry.moveLength; }

    int moveLength = 1;  // a converted Princess keeps the converted one's value
};

}  // namespace chess
