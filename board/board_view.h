#pragma once
// What the board tells its picture. The board calls these as its model changes; the match
// screen draws and animates from them (slides, markers, colours), a recording view serves the
// tests, and a board without a view (the server's, the command line's) tells nobody. The model
// is final before each call: a view never changes it and never makes it wait.

#include "board/place.h"
#include "data/enums.h"

namespace chess {

class Piece;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

// The colours of the places; the view paints what the board tells it.
struct BoardColors {
    Color placeWhite{0.93f, 0.91f, 0.82f, 1};
    Color placeBlack{0.47f, 0.59f, 0.36f, 1};
    Color placeTurnColor{0.96f, 0.80f, 0.26f, 1};  // selected place, markers, last-move tint
    float turnColorAlpha = 0.5f;                   // weight of placeTurnColor in the last move

    // A place of the last move: its base colour blended with placeTurnColor by turnColorAlpha.
    Color LastTurnColor(bool isWhitePlace) const {
        const Color base = isWhitePlace ? placeWhite : placeBlack;
        const float a = turnColorAlpha;
        return {base.r * (1 - a) + placeTurnColor.r * a, base.g * (1 - a) + placeTurnColor.g * a,
                base.b * (1 - a) + placeTurnColor.b * a, 1};
    }
};

class BoardView {
  public:
    virtual ~BoardView() = default;

    // Set-up: everything on the board is gone; then a grid of rows x columns is built for the
    // point of view of playerColor, its rows and places announced in drawing order (top row
    // first, left place first); then the pieces are set and the layout may be released.
    virtual void OnBoardCleared() {}
    virtual void OnBoardBuilt(int /*boardNumbersCount*/, int /*boardSymbolsCount*/,
                              GameColor /*playerColor*/) {}
    virtual void OnRowCreated(int /*positionNumber*/) {}
    virtual void OnPlaceCreated(const Place&) {}
    virtual void OnBoardReady() {}

    // Pieces. A created piece is shown on its place at once, without a slide (set-up, a promoted
    // Queen, a succeeding King, a converted piece). A removed piece is gone from the model; its
    // picture may linger a moment.
    virtual void OnPieceCreated(const Piece&, const Place&) {}
    virtual void OnPieceRemoved(const Piece&) {}
    virtual void OnPieceSlid(const Piece&, const Place& /*from*/, const Place& /*to*/) {}
    virtual void OnPieceSlidTwoLegs(const Piece&, const Place& /*from*/, const Place& /*corner*/,
                                    const Place& /*to*/) {}
    // A Spy's opacity, and whether this client shows it at all.
    virtual void OnSpyAppearanceChanged(const Piece&, float /*opacity*/, bool /*isShown*/) {}
    // The number a Princess shows: the length of her rides.
    virtual void OnPrincessNumberChanged(const Piece&, int /*moveLength*/) {}

    // Places.
    virtual void OnPlaceColorChanged(const Place&, Color) {}
    virtual void OnLegalPlaceMarkerShown(const Place&) {}
    virtual void OnLegalPlaceMarkersHidden() {}
    // The place last tapped changed (nullptr: none); the piece information follows it.
    virtual void OnSelectedPlaceChanged(const Place* /*place*/) {}
};

}  // namespace chess
