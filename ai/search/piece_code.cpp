/*
 * Folds a place's piece type and kept state into one search kind and adds the colour bit.
 */
#include "ai/search/piece_code.h"

#include <algorithm>

namespace chess::search {

// A Princess with moveLength 4 gets kind 38 + 4 - 2 = 40; one with 9 is capped at 7 and gets 43.
Code EncodePlace(const PlacePosition& place) {
    int kind = static_cast<int>(place.pieceType);
    if (place.pieceType == PieceType::Neither)
        return kEmpty;
    if (place.pieceType == PieceType::Spy && place.isHiding)
        kind = kHidingSpy;
    else if (place.pieceType == PieceType::Assassin && place.isPowerChanged)
        kind = kArmedAssassin;
    else if (place.pieceType == PieceType::Princess && place.moveLength > 1)
        kind = kPrincessLength2 + std::min(place.moveLength, kMaxPrincessLength) - 2;
    return MakeCode(kind, SideOf(place.gameColor));
}

}  // namespace chess::search
