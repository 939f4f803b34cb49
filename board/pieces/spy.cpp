/*
 * Decides when a Spy hides and how it is drawn. MakeMove notes where the Spy will stand and
 * whether that place was empty; OnMoveMaked then weighs the note against the neighbouring places
 * and tells the view.
 */
#include "board/pieces/spy.h"

#include "board/board.h"

namespace chess {

void Spy::OnCreated(const Place& place) {
    clientColor = board().playerColor();
    positionNumber = place.positionNumber;
    positionSymbol = place.positionSymbol;
    isMoved = false;
}

void Spy::SaveState(PlacePosition& entry) const {
    entry.isHiding = isHiding;
    entry.isMoved = isMoved;
}

// OnCreated has to run first, because clientColor decides here whether a hiding Spy is shown.
void Spy::RestoreState(const PlacePosition& entry) {
    isHiding = entry.isHiding;
    isMoved = entry.isMoved;
    if (isHiding)
        board().view().OnSpyAppearanceChanged(*this, hideAlpha, gameColor == clientColor);
}

bool Spy::MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) {
    isMoved = targetPlace->piece == nullptr;
    positionNumber = targetPlace->positionNumber;
    positionSymbol = targetPlace->positionSymbol;
    return Piece::MakeMove(startPlace, targetPlace, randomParameter);
}

// Hiding is worked out afresh on each call, so a Spy revealed by a neighbour hides again once no
// enemy is adjacent, provided isMoved still holds.
void Spy::OnMoveMaked(bool) {
    if (IsNearEnemies(board().PlaceAt(positionNumber, positionSymbol)))
        isHiding = false;
    else
        isHiding = isMoved;
    const float opacity = isHiding ? hideAlpha : 1.0f;
    board().view().OnSpyAppearanceChanged(*this, opacity, !isHiding || gameColor == clientColor);
}

// The Spy's own place is visited too, but its own colour never matches.
bool Spy::IsNearEnemies(const Place& currentPlace) const {
    for (int dn = -1; dn <= 1; ++dn) {
        for (int ds = -1; ds <= 1; ++ds) {
            if (IsOutOfRange(currentPlace, dn, ds))
                continue;
            const Piece* piece = PlaceByDifference(currentPlace, dn, ds)->piece;
            if (piece && piece->gameColor != gameColor)
                return true;
        }
    }
    return false;
}

}  // namespace chess
