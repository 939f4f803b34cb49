/*
 * Carries out a Bomber move and picks its victim. MakeMove collects the candidates around the
 * start, moves the piece itself instead of calling Piece::MakeMove, and returns true if anything
 * was removed.
 */
#include "board/pieces/bomber.h"

#include <cstdlib>
#include <string>

#include "board/board.h"
#include "platform/log/log.h"

namespace chess {

bool Bomber::MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) {
    Piece* candidates[kMaxCandidates];
    const int count = PossiblePiecesToBomb(startPlace, *targetPlace, candidates);
    bool isRemoved = false;
    if (targetPlace->piece) {  // only a hiding Spy can stand there
        board().RemovePieceAtOnce(*targetPlace->piece);
        isRemoved = true;
    }
    targetPlace->piece = this;
    startPlace.piece = nullptr;
    MakeMoveAnimation(startPlace, *targetPlace);
    if (count > 0) {
        // The candidate order is fixed by the two loops, so equal parameters pick the same victim:
        // with 3 candidates, 7 % 3 takes index 1. The count check above prevents a modulo by zero.
        board().RemovePieceAtEndOfFrame(*candidates[randomParameter % count]);
        isRemoved = true;
    }
    return isRemoved;
}

int Bomber::PossiblePiecesToBomb(const Place& startPlace, const Place& targetPlace,
                                 Piece* (&candidates)[kMaxCandidates]) const {
    int count = 0;
    for (int dn = -1; dn <= 1; ++dn) {
        for (int ds = -1; ds <= 1; ++ds) {
            if ((dn == 0 && ds == 0) || IsOutOfRange(startPlace, dn, ds))
                continue;
            const Place* place = PlaceByDifference(startPlace, dn, ds);
            // Neighbours still adjacent to the destination are spared. Moving from (4, 4) to (4,
            // 5) spares symbols 4 to 6, leaving (3, 3), (4, 3) and (5, 3).
            if (IsInRange(targetPlace.positionNumber, targetPlace.positionSymbol,
                          place->positionNumber, place->positionSymbol))
                continue;
            if (!place->piece || place->piece->gameColor == gameColor)
                continue;
            log::Debug("PossiblePiecesToBomb [" + std::to_string(place->positionNumber) + ", " +
                       std::to_string(place->positionSymbol) + "]");
            candidates[count++] = place->piece;
        }
    }
    return count;
}

bool Bomber::IsInRange(int targetNumber, int targetSymbol, int number, int symbol) {
    return std::abs(targetNumber - number) < 2 && std::abs(targetSymbol - symbol) < 2;
}

}  // namespace chess
