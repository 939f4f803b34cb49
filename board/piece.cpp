/*
 * Implements the shared behaviour of pieces: carrying out a plain move and finding legal places. A
 * pattern is run entry by entry and offset by offset, and each offset goes to one scanning helper,
 * which appends to the piece's own list. The scans change no occupant; MakeMove does, and tells
 * the view about the slide once the places hold their final pieces.
 */
#include "board/piece.h"

#include "board/board.h"

namespace chess {

// The grid must already be built, since its address and size are copied here. The counts are
// unsigned so that IsOutOfRange needs one comparison per axis: row -1 turns into a huge number and
// fails it.
Piece::Piece(Board& board, GameColor _gameColor, PieceType _pieceType)
    : gameColor(_gameColor),
      pieceType(_pieceType),
      board_(&board),
      places_(board.Places().data()),
      numbersCount_(static_cast<unsigned>(board.boardNumbersCount())),
      symbolsCount_(static_cast<unsigned>(board.boardSymbolsCount())) {
    // The longest list any kind produces (an armed Assassin: every place plus its neighbours)
    // fits, so scans never grow it.
    possibleMoves_.reserve(Board::kMaxPlaces + 16);
}

void Piece::Prepare() {
    isListening_ = true;
}

void Piece::OnMoveMaked(bool) {}

// The old occupant is removed first, because afterwards the target place no longer leads to it. A
// hiding Spy counts as free in the scans but is still an occupant here, so landing on it removes
// it and returns true.
bool Piece::MakeMove(Place& startPlace, Place*& targetPlace, int) {
    bool isPowerChanged = false;
    if (targetPlace->piece) {
        board_->RemovePieceAtOnce(*targetPlace->piece);
        isPowerChanged = true;
    }
    targetPlace->piece = this;
    startPlace.piece = nullptr;
    MakeMoveAnimation(startPlace, *targetPlace);
    return isPowerChanged;
}

void Piece::MakeMoveAnimation(Place& startPlace, Place& targetPlace) {
    board_->view().OnPieceSlid(*this, startPlace, targetPlace);
}

void Piece::SelfDestroy() {
    board_->RemovePieceAtEndOfFrame(*this);
}

void Piece::CheckDirection(int vn, int vs, const Place& startPlace, int length, bool mayTake) {
    for (int k = 1;; ++k) {
        if (IsOutOfRange(startPlace, k * vn, k * vs))
            return;
        Place* place = PlaceByDifference(startPlace, k * vn, k * vs);
        const bool isFree = IsFree(*place);
        // The free test comes first because an empty place has no piece to ask about.
        if (isFree || (mayTake && isCanEatPiece(*place->piece)))
            AddPlace(place);
        if (k >= length || !isFree)
            return;
    }
}

void Piece::CheckDirectionForMoves(int vn, int vs, const Place& startPlace, int length) {
    CheckDirection(vn, vs, startPlace, length, true);
}

void Piece::CheckDirectionForPeaceMoves(int vn, int vs, const Place& startPlace, int length) {
    CheckDirection(vn, vs, startPlace, length, false);
}

void Piece::CheckDirectionForCannonMoves(int vn, int vs, const Place& startPlace, int length) {
    // Step 1: slide over free places; the first piece met is the screen.
    int k = 1;
    for (;; ++k) {
        if (IsOutOfRange(startPlace, k * vn, k * vs))
            return;
        Place* place = PlaceByDifference(startPlace, k * vn, k * vs);
        const bool isFree = IsFree(*place);
        if (isFree)
            AddPlace(place);
        // The length covers the whole ride, screen included: with length 2, a screen on the first
        // place leaves one place to capture on, and a screen on the second leaves none.
        if (k >= length)
            return;
        if (!isFree)
            break;
    }
    // Step 2: jump the screen onto the first piece behind it, if it may be captured.
    for (int j = k + 1;; ++j) {
        if (IsOutOfRange(startPlace, j * vn, j * vs))
            return;
        Place* place = PlaceByDifference(startPlace, j * vn, j * vs);
        const bool isFree = IsFree(*place);
        if (!isFree && isCanEatPiece(*place->piece))
            AddPlace(place);
        if (j >= length || !isFree)
            return;
    }
}

void Piece::ScanComponentFrom(const Place& startPlace, const ScanComponent& component) {
    // Only the row is mirrored: the Spartan's {1, 0} ride becomes {-1, 0} for Black.
    const int sign = component.forward && gameColor == GameColor::Black ? -1 : 1;
    for (const Offset& offset : component.offsets) {
        const int dn = sign * offset.dn;
        const int ds = offset.ds;
        switch (component.scan) {
            case Scan::Step:
                CheckPlaceForMove(startPlace, dn, ds);
                break;
            case Scan::PeaceStep:
                CheckPlaceForPeaceMove(startPlace, dn, ds);
                break;
            case Scan::Ride:
                CheckDirectionForMoves(dn, ds, startPlace, component.length);
                break;
            case Scan::PeaceRide:
                CheckDirectionForPeaceMoves(dn, ds, startPlace, component.length);
                break;
            case Scan::CannonRide:
                CheckDirectionForCannonMoves(dn, ds, startPlace, component.length);
                break;
        }
    }
}

const Piece::Places& Piece::ScanPattern(const Place& startPlace, MovePattern pattern) {
    ClearPlaces();
    // Entries are not checked against each other, so a place can appear twice: the Spartan's place
    // straight ahead comes from its ride and again from its king step.
    for (const ScanComponent& component : pattern)
        ScanComponentFrom(startPlace, component);
    return possibleMoves_;
}

}  // namespace chess
