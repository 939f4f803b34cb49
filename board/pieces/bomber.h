#pragma once
// Bomber: king steps onto free places only. Stepping away from enemies, it destroys one of the
// enemies next to its start that are not next to its destination, chosen by randomParameter;
// the victim leaves at the end of the move, after the OnMoveMaked round.

#include "board/pieces/pattern_piece.h"

namespace chess {

class Bomber final : public PatternPiece<PieceType::Bomber> {
  public:
    using PatternPiece::PatternPiece;

    bool MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) override;

  private:
    static constexpr int kMaxCandidates = 8;
    // Writes the victims a move from startPlace to targetPlace may destroy; answers how many.
    int PossiblePiecesToBomb(const Place& startPlace, const Place& targetPlace,
                             Piece* (&candidates)[kMaxCandidates]) const;
    static bool IsInRange(int targetNumber, int targetSymbol, int number, int symbol);
};

}  // namespace chess
