// The board's move input: the two-state tap machine (ClickRegime), the legal-place markers, the
// echo of moves from the server, and the colours of the selected place and of the last move.

#include <algorithm>

#include "board/board.h"

namespace chess {

void Place::OnClick() {
    board->CheckPlaceForMove(*this);
}

void Board::CheckPlaceForMove(Place& place) {
    if (isSearchRunning_)
        return;
    for (;;) {
        // Steps 1-4: the tapped place becomes the selected one.
        if (selectedPlace_)
            Paint(*selectedPlace_, BaseColor(*selectedPlace_));
        selectedPlace_ = &place;
        Paint(place, colors_.placeTurnColor);
        view().OnSelectedPlaceChanged(selectedPlace_);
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
            if (place.piece->gameColor == playerColor_)
                clickRegime_ = ClickRegime::choosePlaceToTake;
            if (isShowPossibleMoves_)
                ShowLegalPlacesToMove();
            return;
        }
        // Step 6: another own piece is chosen afresh; a legal place on the own turn is played;
        // anything else drops the choice.
        clickRegime_ = ClickRegime::chooseFigureToMove;
        if (place.piece && place.piece->gameColor == playerColor_)
            continue;
        const Piece::Places& legal = legalPlacesToMove();
        if (std::find(legal.begin(), legal.end(), &place) != legal.end() &&
            playerColor_ == *turnColor_) {
            StartMakeMove();
            selectedPlace_ = nullptr;
            view().OnSelectedPlaceChanged(nullptr);
        }
        return;
    }
}

void Board::StartMakeMove() {
    if (!startPlace_ || !selectedPlace_)
        return;
    isMoveDone_ = true;
    const BoardMove move{startPlace_->address(), selectedPlace_->address(),
                         rnd_.Range(0, kMaxRandomParameter + 1)};
    MakeMove(move);
    if (matchLink_)
        matchLink_->MakeServerMove(move);
}

void Board::MakeObserverMove(GameColor _turnColor, const BoardMove& move) {
    *turnColor_ = _turnColor;
    if (!isMoveDone_) {
        MakeMove(move);
        if (selectedPlace_) {
            clickRegime_ = ClickRegime::chooseFigureToMove;
            CheckPlaceForMove(*selectedPlace_);
        }
    }
    isMoveDone_ = false;
}

void Board::ResetInput() {
    clickRegime_ = ClickRegime::chooseFigureToMove;
    selectedPlace_ = nullptr;
    startPlace_ = nullptr;
    legalPlacesToMove_ = nullptr;
    lastTurnPlaces_.clear();
}

void Board::ShowLegalPlacesToMove() {
    if (isLegalMovesShowing_)
        return;
    for (const Place* place : legalPlacesToMove())
        view().OnLegalPlaceMarkerShown(*place);
    isLegalMovesShowing_ = true;
}

void Board::HideLegalPlacesToMove() {
    if (!isLegalMovesShowing_)
        return;
    view().OnLegalPlaceMarkersHidden();
    isLegalMovesShowing_ = false;
}

void Board::DrawAfterMove(Place& startPlace, Place& targetPlace) {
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

void Board::ShowLastTurn() {
    ChangePlacesColor(lastTurnPlaces_, placeWhiteLastTurn_, placeBlackLastTurn_);
}

void Board::HideLastTurn() {
    ChangePlacesColor(lastTurnPlaces_, colors_.placeWhite, colors_.placeBlack);
    lastTurnPlaces_.clear();
}

void Board::ChangePlacesColor(std::span<Place* const> places, Color whiteNewColor,
                              Color blackNewColor) {
    for (const Place* place : places)
        Paint(*place, place->IsWhite() ? whiteNewColor : blackNewColor);
}

void Board::Paint(const Place& place, Color color) {
    color.a = 1;
    view().OnPlaceColorChanged(place, color);
}

}  // namespace chess
