#pragma once
// One place of the board: its address and its occupant. The board owns its places and never
// moves them, so a Place pointer stays valid for the board's whole life; a place holds at most
// one piece.

#include <cstdint>

#include "board/move.h"

namespace chess {

class Board;
class Piece;

struct Place {
    int32_t positionNumber = 0;  // row; row 0 is White's home row
    int32_t positionSymbol = 0;  // column
    Piece* piece = nullptr;
    Board* board = nullptr;

    // [0, 0] is a white place.
    bool IsWhite() const { return (positionNumber + positionSymbol) % 2 == 0; }
    PlaceAddress address() const { return {positionNumber, positionSymbol}; }
    // The player tapped this place.
    void OnClick();
};

}  // namespace chess
