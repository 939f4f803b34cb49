#pragma once
// The board's move input and place colours, over the rules core: the two-state tap machine
// (ClickRegime) that turns a player's taps into a move with a fresh randomParameter, the
// legal-place markers, the echo of moves from the server, and the colours of the selected place
// and of the last move. Every board owns one; the rules tell it when the grid is built or
// cleared and when a move was played, and it paints through the board's view.

#include <cstdint>
#include <span>
#include <vector>

#include "board/board_view.h"
#include "board/move.h"
#include "board/piece.h"
#include "board/place.h"
#include "data/enums.h"
#include "platform/random/random.h"

namespace chess {

class Board;

enum class ClickRegime : int32_t { chooseFigureToMove = 0, choosePlaceToTake = 1 };

class BoardInput {
  public:
    // randomSeed seeds the draws of the player's randomParameters.
    BoardInput(Board& board, uint64_t randomSeed);
    BoardInput(const BoardInput&) = delete;
    BoardInput& operator=(const BoardInput&) = delete;

    // ---- Taps
    // The tap handler (Place::OnClick); ignored while a search runs on this board.
    void CheckPlaceForMove(Place& place);
    // Plays the chosen move here with a fresh randomParameter and sends it to the match.
    void StartMakeMove();
    // The server's relay of an accepted move: sets turnColor; plays it unless it is this
    // client's own move, whose echo it only acknowledges; refreshes the selection.
    void MakeObserverMove(GameColor _turnColor, const BoardMove& move);
    // The end of a game: the selection and the markers go; the last move keeps its colours.
    void DropSelection();

    ClickRegime clickRegime() const { return clickRegime_; }
    Place* selectedPlace() const { return selectedPlace_; }
    Place* startPlace() const { return startPlace_; }
    // The chosen piece's own list (not a copy): a later scan of that piece refills it.
    const Piece::Places& legalPlacesToMove() const {
        return legalPlacesToMove_ ? *legalPlacesToMove_ : noPlaces_;
    }
    const std::vector<Place*>& lastTurnPlaces() const { return lastTurnPlaces_; }
    bool isMoveDone() const { return isMoveDone_; }
    // The board was built again from the server's moves: no own move waits for its echo.
    void ForgetMoveDone() { isMoveDone_ = false; }
    bool isLegalMovesShowing() const { return isLegalMovesShowing_; }
    // The player's option: show markers on the chosen piece's legal places.
    void SetShowPossibleMoves(bool isShowPossibleMoves) {
        isShowPossibleMoves_ = isShowPossibleMoves;
    }
    // While a search runs on this board's places, taps are ignored.
    void SetSearchRunning(bool isSearchRunning) { isSearchRunning_ = isSearchRunning; }
    bool isSearchRunning() const { return isSearchRunning_; }

    // ---- Colours
    void SetColors(const BoardColors& colors);
    const BoardColors& colors() const { return colors_; }
    Color BaseColor(const Place& place) const;

    // ---- What the rules core tells it
    // The board is about to be cleared: the markers go and the choice is dropped.
    void OnCleared();
    // A new grid is being built; each of its places is painted in its base colour.
    void OnGridPrepared();
    void OnPlaceCreated(const Place& place) { Paint(place, BaseColor(place)); }
    // A move was played from startPlace and reached targetPlace: the last-move colours.
    void OnMovePlayed(Place& startPlace, Place& targetPlace);

  private:
    void ComputeLastTurnColors();
    void ResetInput();
    void ShowLegalPlacesToMove();
    void HideLegalPlacesToMove();
    void ShowLastTurn();
    void HideLastTurn();
    void ChangePlacesColor(std::span<Place* const> places, Color whiteNewColor,
                           Color blackNewColor);
    void Paint(const Place& place, Color color);

    Board& board_;
    BoardColors colors_;
    Color placeWhiteLastTurn_;
    Color placeBlackLastTurn_;

    ClickRegime clickRegime_ = ClickRegime::chooseFigureToMove;
    Place* selectedPlace_ = nullptr;
    Place* startPlace_ = nullptr;
    const Piece::Places* legalPlacesToMove_ = nullptr;
    const Piece::Places noPlaces_;
    std::vector<Place*> lastTurnPlaces_;
    bool isLegalMovesShowing_ = false;
    bool isMoveDone_ = false;
    bool isShowPossibleMoves_ = true;
    bool isSearchRunning_ = false;
    Random rnd_;
};

}  // namespace chess
