#include "board/pieces/two_leg_piece.h"

#include <algorithm>
#include <cstdint>

#include "board/board.h"

namespace chess {

TwoLegPiece::TwoLegPiece(Board& board, GameColor gameColor, PieceType pieceType,
                         const TwoLegRule& rule)
    : Piece(board, gameColor, pieceType), rule_(rule) {
    // Before the repeated places are dropped a General's list can hold about 200 entries.
    mutablePossibleMoves().reserve(4 * Board::kMaxPlaces);
    bufferMoves.reserve(Board::kMaxPlaces);
}

bool TwoLegPiece::IsSecondLegStart(const Place& place) const {
    return rule_.secondLegFromEveryLanding || place.piece == nullptr;
}

bool TwoLegPiece::Lists(const Place& place) const {
    const Places& list = possibleMoves();
    return std::find(list.begin(), list.end(), &place) != list.end();
}

const Piece::Places& TwoLegPiece::GetLegalPlacesToMove(Place& startPlace) {
    // Step 1: the first leg; the piece itself stays on its start place and blocks rides.
    ClearPlaces();
    ScanComponentFrom(startPlace, rule_.firstLeg);
    // Step 2: the second leg from each qualifying first-leg place, in order.
    bufferMoves.assign(possibleMoves().begin(), possibleMoves().end());
    for (Place* place : bufferMoves)
        if (IsSecondLegStart(*place))
            ScanComponentFrom(*place, rule_.secondLeg);
    // Step 3: the king steps from the start (Paratroopers).
    if (rule_.kingStepsFromStart)
        ScanComponentFrom(startPlace, patterns::kKingStep[0]);
    if (rule_.eachPlaceOnce)
        KeepFirstOccurrences();
    return possibleMoves();
}

void TwoLegPiece::KeepFirstOccurrences() {
    const int symbols = board().boardSymbolsCount();
    uint64_t seen = 0;
    Places& list = mutablePossibleMoves();
    auto kept = list.begin();
    for (Place* place : list) {
        const uint64_t bit = uint64_t{1}
                             << (place->positionNumber * symbols + place->positionSymbol);
        if (seen & bit)
            continue;
        seen |= bit;
        *kept++ = place;
    }
    list.erase(kept, list.end());
}

Place* TwoLegPiece::FindCorner(Place& startPlace, Place& targetPlace) {
    // Step 1: the direct check (the Paratroopers try their king steps first).
    ClearPlaces();
    if (rule_.kingStepsFromStart) {
        ScanComponentFrom(startPlace, patterns::kKingStep[0]);
        if (Lists(targetPlace))
            return nullptr;
        ClearPlaces();
    }
    ScanComponentFrom(startPlace, rule_.firstLeg);
    if (Lists(targetPlace))
        return nullptr;
    // Step 2: the first empty first-leg place whose second leg reaches the target.
    bufferMoves.assign(possibleMoves().begin(), possibleMoves().end());
    for (Place* place : bufferMoves) {
        if (place->piece)
            continue;
        ClearPlaces();
        ScanComponentFrom(*place, rule_.secondLeg);
        if (Lists(targetPlace))
            return place;
    }
    return nullptr;
}

void TwoLegPiece::MakeMoveAnimation(Place& startPlace, Place& targetPlace) {
    // The piece already stands on the target; the search runs without it there.
    Piece* self = targetPlace.piece;
    targetPlace.piece = nullptr;
    Place* corner = FindCorner(startPlace, targetPlace);
    targetPlace.piece = self;
    if (!corner) {
        Piece::MakeMoveAnimation(startPlace, targetPlace);
        return;
    }
    bufferTargetPlace = &targetPlace;
    board().view().OnPieceSlidTwoLegs(*this, startPlace, *corner, targetPlace);
}

}  // namespace chess
