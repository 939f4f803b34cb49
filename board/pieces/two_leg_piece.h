#pragma once
// A kind that moves in two legs: a first leg of one pattern and, from the places it reached, a
// second leg of another (TwoLegRule). Only the final place matters to the model; the picture
// slides through the corner place where the two legs meet.

#include <vector>

#include "board/move_patterns.h"
#include "board/piece.h"

namespace chess {

class TwoLegPiece : public Piece {
  public:
    TwoLegPiece(Board& board, GameColor gameColor, PieceType pieceType, const TwoLegRule& rule);

    const Places& GetLegalPlacesToMove(Place& startPlace) override;
    void MakeMoveAnimation(Place& startPlace, Place& targetPlace) override;

  protected:
    std::vector<Place*> bufferMoves;  // the first-leg places of the last scan or animation
    Place* bufferTargetPlace = nullptr;

  private:
    bool IsSecondLegStart(const Place& place) const;
    bool Lists(const Place& place) const;
    void KeepFirstOccurrences();
    // The place where the two legs meet on the way to targetPlace; nullptr when the first leg
    // reaches it directly or no corner leads there.
    Place* FindCorner(Place& startPlace, Place& targetPlace);

    const TwoLegRule& rule_;
};

}  // namespace chess
