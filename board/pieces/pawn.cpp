/*
 * Lists a pawn's legal places and carries out its move. The scan empties the list it shares with
 * the Piece base, then tries one step, two steps, the diagonal at column +1 and the one at column
 * -1, in that order. A move to a middle row is left to the base; a move to either end row puts a
 * Queen there through the board and removes the pawn.
 */
#include "board/pieces/pawn.h"

#include "board/board.h"

namespace chess {

const Piece::Places& Pawn::GetLegalPlacesToMove(Place& startPlace) {
    ClearPlaces();
    pawnVector = gameColor == GameColor::Black ? -1 : 1;
    const bool isForwardAdded = CheckPlaceForMovePawnForward(startPlace, pawnVector);
    const bool isOnStartRow = (startPlace.positionNumber == 1 && gameColor == GameColor::White) ||
                              (startPlace.positionNumber == 6 && gameColor == GameColor::Black);
    // White on row 1 tries row 2 first, and row 3 only if row 2 went into the list, so the pawn
    // never jumps over a blocked place.
    if (isOnStartRow && isForwardAdded)
        CheckPlaceForMovePawnForward(startPlace, 2 * pawnVector);
    CheckPlaceForMovePawnSide(startPlace, pawnVector, 1);
    CheckPlaceForMovePawnSide(startPlace, pawnVector, -1);
    return possibleMoves();
}

bool Pawn::CheckPlaceForMovePawnForward(const Place& startPlace, int positionNumberDifference) {
    // The growth of the list tells whether the step was added.
    const size_t before = possibleMoves().size();
    CheckPlaceForPeaceMove(startPlace, positionNumberDifference, 0);
    return possibleMoves().size() != before;
}

void Pawn::CheckPlaceForMovePawnSide(const Place& startPlace, int positionNumberDifference,
                                     int positionSymbolDifference) {
    if (IsOutOfRange(startPlace, positionNumberDifference, positionSymbolDifference))
        return;
    Place* place =
        PlaceByDifference(startPlace, positionNumberDifference, positionSymbolDifference);
    const Piece* occupant = place->piece;
    // An empty diagonal adds nothing: this step exists only as a capture.
    if (occupant && isCanEatPiece(*occupant) && occupant->pieceType != PieceType::Briber)
        AddPlace(place);
}

bool Pawn::MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter) {
    const int lastRow = board().boardNumbersCount() - 1;
    if (targetPlace->positionNumber != 0 && targetPlace->positionNumber != lastRow)
        return Piece::MakeMove(startPlace, targetPlace, randomParameter);
    // Promotion: the Queen stands on the target at once; the captured piece and the pawn
    // leave at the end of the move, after its OnMoveMaked round.
    if (targetPlace->piece)
        board().RemovePieceAtEndOfFrame(*targetPlace->piece);
    // The captured piece is handed over for removal before this line, while the target still
    // points to it.
    board().InitializePiece(*targetPlace, PieceType::Queen, gameColor);
    SelfDestroy();
    return true;
}

}  // namespace chess
