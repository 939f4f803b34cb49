#include "board/pieces/mad_knight.h"

#include "platform/log/log.h"

namespace chess {

bool MadKnight::MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) {
    const Places& legal = GetLegalPlacesToMove(startPlace);
    if (legal.empty()) {
        // Only a relayed move that was never legal gets here; it keeps its tapped place.
        log::Debug("MadKnight.MakeMove: no legal place");
    } else {
        targetPlace = legal[static_cast<size_t>(randomParameter) % legal.size()];
    }
    return Piece::MakeMove(startPlace, targetPlace, randomParameter);
}

}  // namespace chess
