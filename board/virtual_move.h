#pragma once
// A move that only moves occupants, for counting and searching: no promotion, conversion,
// blast, random landing, hiding, arming or growth, and a captured King is only lost material.
// Unmaking restores the occupants exactly, so any number of them nest.

#include "board/piece.h"
#include "board/place.h"

namespace chess {

struct VirtualMove {
    Place* startPlace = nullptr;
    Place* targetPlace = nullptr;
    Piece* targetPiece = nullptr;  // the target's occupant when the move was generated

    void MakeVirtualMove() const {
        targetPlace->piece = startPlace->piece;
        startPlace->piece = nullptr;
    }
    void UnMakeVirtualMove() const {
        startPlace->piece = targetPlace->piece;
        targetPlace->piece = targetPiece;
    }
};

}  // namespace chess
