#pragma once
// Spy: the king steps. After a move onto an empty place it hides while no enemy stands next to
// it: a hiding Spy counts as a free place for every scan (of either side), its owner sees it
// translucent and the opponent does not see it. An adjacent enemy reveals it; a capture leaves
// it visible until its next quiet move.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Spy final : public PatternPiece<PieceType::Spy> {
  public:
    static constexpr float hideAlpha = 0.6f;  // a hiding Spy's opacity for its owner

    using PatternPiece::PatternPiece;

    // Right after creation: the local player's side and the Spy's place.
    void OnCreated(const Place& place) override;
    void OnMoveMaked(bool isPowerChanged) override;
    void SaveState(PlacePosition& entry) const override;
    void RestoreState(const PlacePosition& entry) override;
    bool MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) override;

    int positionNumber = 0;  // the Spy's own copy of its place
    int positionSymbol = 0;
    GameColor clientColor = GameColor::Neither;
    bool isMoved = false;  // its last move ended on an empty place

  private:
    bool IsNearEnemies(const Place& currentPlace) const;
};

}  // namespace chess
