#pragma once
// The base of all 35 kinds: the behaviour of one piece on the board. It holds the five
// operations every kind overrides, the hooks by which a kind keeps its own state (created,
// removed, saved into and restored from a position), the capture rule, and the scanning helpers
// from which every
// kind builds its legal places. A piece owns its result list and refills it on every scan, so a
// scan allocates nothing once the list has grown; a caller that must keep a result across
// another scan of the same piece copies it. Scans read only the places' occupants, so the search
// may call them on a board whose occupants it has moved around (virtual moves).

#include <vector>

#include "board/move_patterns.h"
#include "board/place.h"
#include "board/position.h"
#include "data/enums.h"

namespace chess {

class Board;

class Piece {
  public:
    using Places = std::vector<Place*>;

    Piece(Board& board, GameColor gameColor, PieceType pieceType);
    virtual ~Piece() = default;
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // 1. Runs once when the piece first becomes active: it starts listening to the board's
    //    OnMoveMaked.
    virtual void Prepare();
    // 2. Runs on every listening piece after every executed move.
    virtual void OnMoveMaked(bool isPowerChanged);
    // 3. Empties the piece's own list, refills it and returns it; the order is the order of the
    //    scans and matters (the MadKnight, the search's move order, the markers).
    virtual const Places& GetLegalPlacesToMove(Place& startPlace) = 0;
    // 4. Carries the move out in the model and starts its animation. A kind may replace
    //    targetPlace with the place it actually reached. True when the move removed a piece or
    //    changed a piece's kind.
    virtual bool MakeMove(Place& startPlace, Place*& targetPlace, int randomParameter);
    // 5. The picture of the move; the model is final before it starts.
    virtual void MakeMoveAnimation(Place& startPlace, Place& targetPlace);

    // The per-kind hooks; a kind without state of its own keeps the empty defaults.
    // Right after creation, before the place holds it.
    virtual void OnCreated(const Place& /*place*/) {}
    // The board has just removed this piece.
    virtual void OnRemoved() {}
    // Whether the piece reacts to its removal (the tutorial turns a King's off before it
    // rebuilds the board).
    virtual void SetRemovalReaction(bool /*isOn*/) {}
    // The state beyond kind and side that decides the piece's moves, as a position records it:
    // written into the piece's entry, and read back right after a loaded piece is created.
    virtual void SaveState(PlacePosition& /*entry*/) const {}
    virtual void RestoreState(const PlacePosition& /*entry*/) {}

    // Removes this piece after the current move's OnMoveMaked round (a replaced piece).
    void SelfDestroy();
    // Whether this piece may capture `piece`: another side, and never a Diplomat.
    bool isCanEatPiece(const Piece& piece) const {
        return piece.gameColor != gameColor && piece.pieceType != PieceType::Diplomat;
    }

    const GameColor gameColor;
    const PieceType pieceType;  // an ExtraKing keeps 15 although it behaves as a King
    // Set only by a Spy: while true its place counts as free for every scan. It lives here so
    // that the scans test it without asking the kind.
    bool isHiding = false;

    const Places& possibleMoves() const { return possibleMoves_; }
    Board& board() const { return *board_; }
    bool IsListening() const { return isListening_; }
    bool IsRemoved() const { return isRemoved_; }

  protected:
    // Scanning helpers: each adds to the piece's list the places it finds.
    bool IsOutOfRange(const Place& startPlace, int dn, int ds) const {
        const unsigned n = static_cast<unsigned>(startPlace.positionNumber + dn);
        const unsigned s = static_cast<unsigned>(startPlace.positionSymbol + ds);
        return n >= numbersCount_ || s >= symbolsCount_;
    }
    // The caller has checked the range.
    Place* PlaceByDifference(const Place& startPlace, int dn, int ds) const {
        return places_ + (startPlace.positionNumber + dn) * static_cast<int>(symbolsCount_) +
               startPlace.positionSymbol + ds;
    }
    void CheckPlaceForMove(const Place& startPlace, int dn, int ds) {
        if (IsOutOfRange(startPlace, dn, ds))
            return;
        Place* place = PlaceByDifference(startPlace, dn, ds);
        if (IsFree(*place) || isCanEatPiece(*place->piece))
            AddPlace(place);
    }
    void CheckPlaceForPeaceMove(const Place& startPlace, int dn, int ds) {
        if (IsOutOfRange(startPlace, dn, ds))
            return;
        Place* place = PlaceByDifference(startPlace, dn, ds);
        if (IsFree(*place))
            AddPlace(place);
    }
    void CheckDirectionForMoves(int vn, int vs, const Place& startPlace, int length);
    void CheckDirectionForPeaceMoves(int vn, int vs, const Place& startPlace, int length);
    void CheckDirectionForCannonMoves(int vn, int vs, const Place& startPlace, int length);

    // Runs one pattern entry: its helper over each of its offsets, in order.
    void ScanComponentFrom(const Place& startPlace, const ScanComponent& component);
    // Empties the list, runs the pattern and returns the list.
    const Places& ScanPattern(const Place& startPlace, MovePattern pattern);
    // The free-place rule: empty, or a hiding Spy of either side.
    static bool IsFree(const Place& place) { return !place.piece || place.piece->isHiding; }
    void AddPlace(Place* place) { possibleMoves_.push_back(place); }
    void ClearPlaces() { possibleMoves_.clear(); }
    Places& mutablePossibleMoves() { return possibleMoves_; }

  private:
    friend class Board;

    // Walks up to `length` places along (vn, vs) until a place is not free, adding the free
    // ones and, when `mayTake`, the last one if its piece may be taken.
    void CheckDirection(int vn, int vs, const Place& startPlace, int length, bool mayTake);

    Places possibleMoves_;
    Board* board_;
    // The board's grid, fixed from the set-up that created the piece to the clearing that
    // removes it; kept here so the scans need not ask the board.
    Place* places_;
    unsigned numbersCount_;
    unsigned symbolsCount_;
    bool isListening_ = false;
    bool isRemoved_ = false;
};

}  // namespace chess
