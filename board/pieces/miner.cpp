#include "board/pieces/miner.h"

namespace chess {

const Piece::Places& Miner::GetLegalPlacesToMove(Place& startPlace) {
    ClearPlaces();
    for (const Offset& direction : offsets::kAllDirections)
        GetLegalPlacesToMoveLikeMiner(direction.dn, direction.ds, startPlace);
    return possibleMoves();
}

void Miner::GetLegalPlacesToMoveLikeMiner(int vectorNumber, int vectorSymbol,
                                          const Place& startPlace) {
    if (IsOutOfRange(startPlace, vectorNumber, vectorSymbol))
        return;
    CheckPlaceForMove(startPlace, vectorNumber, vectorSymbol);
    // The tunnel starts at the direction itself, so its first step examines the neighbour
    // again (an enemy there is listed twice). `last` is the place examined last.
    const Place* last = PlaceByDifference(startPlace, vectorNumber, vectorSymbol);
    int dn = vectorNumber;
    int ds = vectorSymbol;
    while (last->piece) {
        if (last->piece->isHiding || IsOutOfRange(startPlace, dn, ds))
            return;
        CheckPlaceForMove(startPlace, dn, ds);
        last = PlaceByDifference(startPlace, dn, ds);
        dn += vectorNumber;
        ds += vectorSymbol;
    }
}

}  // namespace chess
