/*
 * Keeps a Princess's range, which bounds her rides, and reports it to the view on preparation and
 * on each capture.
 */
#include "board/pieces/princess.h"

#include "board/board.h"

namespace chess {

void Princess::Prepare() {
    Piece::Prepare();
    board().view().OnPrincessNumberChanged(*this, moveLength);
}

const Piece::Places& Princess::GetLegalPlacesToMove(Place& startPlace) {
    ClearPlaces();
    ScanComponentFrom(startPlace, {Scan::Ride, offsets::kAllDirections, moveLength});
    return possibleMoves();
}

bool Princess::MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) {
    // Tested before the base carries out the move, while the target still shows its old occupant;
    // a range of 1 becomes 2.
    if (targetPlace->piece) {
        ++moveLength;
        board().view().OnPrincessNumberChanged(*this, moveLength);
    }
    return Piece::MakeMove(startPlace, targetPlace, randomParameter);
}

}  // namespace chess
