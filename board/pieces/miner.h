#pragma once
// Miner: a step in any direction, or, when the neighbouring place is occupied (by either side),
// a tunnel along that line through the unbroken run of pieces, stopping on any enemy of the run
// (not a Diplomat) or on the first free place after it.

#include "board/piece.h"

namespace chess {

class Miner final : public Piece {
  public:
    Miner(Board& board, GameColor gameColor) : Piece(board, gameColor, PieceType::Miner) {}

    const Places& GetLegalPlacesToMove(Place& startPlace) override;

  private:
    void GetLegalPlacesToMoveLikeMiner(int vectorNumber, int vectorSymbol, const Place& startPlace);
};

}  // namespace chess
