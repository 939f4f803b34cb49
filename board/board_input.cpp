/*
 * Carries a tap from Place::OnClick into the two-state machine of CheckPlaceForMove, and from
 * there a legal second tap into StartMakeMove, which hands the move to the match link and then to
 * the board. isMoveDone_ links that path to MakeObserverMove, so the server's echo of an own move
 * is not played twice. The selection, the chosen piece's list and the last move's places are
 * pointers kept between calls, so they must be dropped when the board is cleared. Colours reach
 * the view through Paint.
 */
#include "board/board_input.h"

#include <algorithm>

#include "board/board.h"

namespace chess {

void Place::OnClick() {
    board->input().CheckPlaceForMove(*this);
}

BoardInput::BoardInput(Board& board, uint64_t randomSeed) : board_(board), rnd_(randomSeed) {
    ComputeLastTurnColors();
}

// Only later painting uses the new colours; places already painted keep the old ones until
// something repaints them.
void BoardInput::SetColors(const BoardColors& colors) {
    colors_ = colors;
    ComputeLastTurnColors();
}

void BoardInput::ComputeLastTurnColors() {
    placeWhiteLastTurn_ = colors_.LastTurnColor(true);
    placeBlackLastTurn_ = colors_.LastTurnColor(false);
}

Color BoardInput::BaseColor(const Place& place) const {
    return place.IsWhite() ? colors_.placeWhite : colors_.placeBlack;
}

void BoardInput::CheckPlaceForMove(Place& place) {
    if (isSearchRunning_)
        return;
    const GameColor playerColor = board_.playerColor();
    // Runs at most twice: a second pass starts in chooseFigureToMove, where each path returns.
    // With one own piece chosen, a tap on another own piece resets the regime in pass one and
    // chooses the new piece in pass two.
    for (;;) {
        // Steps 1-4: the tapped place becomes the selected one.
        if (selectedPlace_)
            Paint(*selectedPlace_, BaseColor(*selectedPlace_));
        selectedPlace_ = &place;
        Paint(place, colors_.placeTurnColor);
        board_.view().OnSelectedPlaceChanged(selectedPlace_);
        if (isShowPossibleMoves_)
            HideLegalPlacesToMove();
        // Step 5: choose a piece (an opponent's only shows its places).
        if (clickRegime_ == ClickRegime::chooseFigureToMove) {
            if (!place.piece)
                return;
            const Piece::Places& legal = place.piece->GetLegalPlacesToMove(place);
            if (legal.empty())
                return;
            startPlace_ = &place;
            legalPlacesToMove_ = &legal;
            if (place.piece->gameColor == playerColor)
                clickRegime_ = ClickRegime::choosePlaceToTake;
            if (isShowPossibleMoves_)
                ShowLegalPlacesToMove();
            return;
        }
        // Step 6: another own piece is chosen afresh; a legal place on the own turn is played;
        // anything else drops the choice.
        clickRegime_ = ClickRegime::chooseFigureToMove;
        // This test comes before the list is searched, so a tap on an own piece chooses it even if
        // its place is a legal target.
        if (place.piece && place.piece->gameColor == playerColor)
            continue;
        const Piece::Places& legal = legalPlacesToMove();
        // The turn is checked only here, so a player may choose a piece and see its places while
        // the opponent is to move, but not play it.
        if (std::find(legal.begin(), legal.end(), &place) != legal.end() &&
            playerColor == board_.turnColor()) {
            StartMakeMove();
            // Cleared only after StartMakeMove, which reads it as the move's target.
            selectedPlace_ = nullptr;
            board_.view().OnSelectedPlaceChanged(nullptr);
        }
        return;
    }
}

void BoardInput::StartMakeMove() {
    if (!startPlace_ || !selectedPlace_)
        return;
    isMoveDone_ = true;
    // The draw travels inside the move, so the server's board and this one play it with the same
    // value.
    const BoardMove move{startPlace_->address(), selectedPlace_->address(),
                         rnd_.Range(0, kMaxRandomParameter + 1)};
    // The server hears of the move before this board plays it: a move that takes the last King
    // makes the board report the end at once, and the server refuses an end its own board has
    // not reached.
    if (BoardMatchLink* link = board_.matchLink())
        link->MakeServerMove(move);
    board_.MakeMove(move);
}

void BoardInput::MakeObserverMove(GameColor _turnColor, const BoardMove& move) {
    // Set before the move is played: if a side loses in this move, the board sets turnColor to
    // Neither, and a later write would undo that.
    board_.SetTurnColor(_turnColor);
    if (!isMoveDone_) {
        board_.MakeMove(move);
        if (selectedPlace_) {
            // The regime is reset first so that the repeated tap can only choose, never play. It
            // fetches the list again, since the move may have changed or removed the piece there.
            clickRegime_ = ClickRegime::chooseFigureToMove;
            CheckPlaceForMove(*selectedPlace_);
        }
    }
    isMoveDone_ = false;
}

void BoardInput::OnCleared() {
    HideLegalPlacesToMove();
    ResetInput();
}

void BoardInput::OnGridPrepared() {
    lastTurnPlaces_.clear();
    ComputeLastTurnColors();
}

void BoardInput::DropSelection() {
    if (selectedPlace_)
        Paint(*selectedPlace_, BaseColor(*selectedPlace_));
    HideLegalPlacesToMove();
    clickRegime_ = ClickRegime::chooseFigureToMove;
    selectedPlace_ = nullptr;
    startPlace_ = nullptr;
    legalPlacesToMove_ = nullptr;
    ShowLastTurn();  // the selected place may have been one of the last move's
    board_.view().OnSelectedPlaceChanged(nullptr);
}

void BoardInput::ResetInput() {
    clickRegime_ = ClickRegime::chooseFigureToMove;
    selectedPlace_ = nullptr;
    startPlace_ = nullptr;
    legalPlacesToMove_ = nullptr;
    // Dropped without repainting, unlike in HideLastTurn: a new grid paints its places in their
    // base colours anyway.
    lastTurnPlaces_.clear();
}

void BoardInput::ShowLegalPlacesToMove() {
    if (isLegalMovesShowing_)
        return;
    // The list may hold a place twice; the view is then told of it twice.
    for (const Place* place : legalPlacesToMove())
        board_.view().OnLegalPlaceMarkerShown(*place);
    isLegalMovesShowing_ = true;
}

void BoardInput::HideLegalPlacesToMove() {
    if (!isLegalMovesShowing_)
        return;
    board_.view().OnLegalPlaceMarkersHidden();
    isLegalMovesShowing_ = false;
}

void BoardInput::OnMovePlayed(Place& startPlace, Place& targetPlace) {
    // The old places are repainted and forgotten before the Spy check, so after a Spy's move the
    // list is empty and a later ShowLastTurn paints nothing.
    HideLastTurn();
    // A Spy's move is never highlighted, on either client.
    if (targetPlace.piece && targetPlace.piece->pieceType == PieceType::Spy) {
        Paint(targetPlace, BaseColor(targetPlace));
        return;
    }
    lastTurnPlaces_.push_back(&startPlace);
    lastTurnPlaces_.push_back(&targetPlace);
    ShowLastTurn();
}

void BoardInput::ShowLastTurn() {
    ChangePlacesColor(lastTurnPlaces_, placeWhiteLastTurn_, placeBlackLastTurn_);
}

void BoardInput::HideLastTurn() {
    ChangePlacesColor(lastTurnPlaces_, colors_.placeWhite, colors_.placeBlack);
    lastTurnPlaces_.clear();
}

void BoardInput::ChangePlacesColor(std::span<Place* const> places, Color whiteNewColor,
                                   Color blackNewColor) {
    for (const Place* place : places)
        Paint(*place, place->IsWhite() ? whiteNewColor : blackNewColor);
}

void BoardInput::Paint(const Place& place, Color color) {
    // Places are painted opaque whatever alpha the colour carries; the parameter is a copy, so the
    // palette keeps its own value.
    color.a = 1;
    board_.view().OnPlaceColorChanged(place, color);
}

}  // namespace chess
