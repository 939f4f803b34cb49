/*
 * Restarts the shared place list, adds each free place, then adds the king-step scan only while
 * isPowerChanged is set.
 */
#include "board/pieces/assassin.h"

#include "board/board.h"

namespace chess {

const Piece::Places& Assassin::GetLegalPlacesToMove(Place& startPlace) {
    ClearPlaces();
    for (Place& place : board().Places())
        if (IsFree(place))
            AddPlace(&place);
    if (isPowerChanged)
        ScanComponentFrom(startPlace, patterns::kKingStep[0]);
    return possibleMoves();
}

}  // namespace chess
