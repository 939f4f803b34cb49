/*
 * Converts a jumped enemy before the ordinary move runs.
 */
#include "board/pieces/missionary.h"

#include "board/board.h"
#include "board/pieces/princess.h"

namespace chess {

bool Missionary::MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) {
    // A jump from 4 to 6 gives 4 + 2 / 2 = 5, the jumped place; a single step gives 4 + 1 / 2 = 4,
    // the start itself, where the own-side check prevents a conversion.
    if (targetPlace->piece) {
        // The place halfway, the division truncating towards zero.
        Place& middle =
            board().PlaceAt(startPlace.positionNumber +
                                (targetPlace->positionNumber - startPlace.positionNumber) / 2,
                            startPlace.positionSymbol +
                                (targetPlace->positionSymbol - startPlace.positionSymbol) / 2);
        Piece* jumped = middle.piece;
        if (jumped && jumped->gameColor != gameColor) {
            // Removal is deferred because jumped is still read below for its kind and moveLength.
            board().RemovePieceAtEndOfFrame(*jumped);
            Piece* converted = board().InitializePiece(middle, jumped->pieceType, gameColor);
            if (jumped->pieceType == PieceType::Princess)
                static_cast<Princess*>(converted)->moveLength =
                    static_cast<Princess*>(jumped)->moveLength;
        }
    }
    return Piece::MakeMove(startPlace, targetPlace, randomParameter);
}

}  // namespace chess
