#pragma once
// Pawn: a step forward onto a free place, a double step from its fixed start row (1 for White,
// 6 for Black), captures on the two forward diagonals (never a Briber or a Diplomat), and
// promotion to a Queen on the first or last row.

#include "board/piece.h"

namespace chess {

class Pawn final : public Piece {
  public:
    Pawn(Board& board, GameColor gameColor) : Piece(board, gameColor, PieceType::Pawn) {}

    const Places& GetLegalPlacesToMove(Place& startPlace) override;
    bool MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) override;

    int pawnVector = 1;  // the row direction of its forward move; recomputed at every scan

  private:
    // A non-capturing step straight ahead; answers whether it was added.
    bool CheckPlaceForMovePawnForward(const Place& startPlace, int positionNumberDifference);
    void CheckPlaceForMovePawnSide(const Place& startPlace, int positionNumberDifference,
                                   int positionSymbolDifference);
};

}  // namespace chess
