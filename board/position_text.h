#pragma once
// The position as one line of text, used by the tests, the command line, the piece
// descriptions and bug reports. Rows from the highest row down to row 0, separated by '/'; the
// places of a row from column 0 up, separated by single spaces; '.' for an empty place; a piece
// is W or B, its kind's number, then the marks that are set, in this order: h (a hiding Spy),
// m (a Spy whose last move ended on an empty place), a (an armed Assassin), p and a number (a
// Princess's range, written only when it is not 1); then one space and the side to move, W or B.
// A board has 8 rows of 1, 4 or 8 places.

#include <optional>
#include <string>
#include <string_view>

#include "board/position.h"

namespace chess {

struct PositionParse {
    std::optional<Position> position;
    std::string error;  // names the place or row at fault when position is empty
};

PositionParse ParsePositionText(std::string_view text);
std::string FormatPositionText(const Position& position);

// A place as the game writes it: "[row, column]".
std::string FormatPlace(int positionNumber, int positionSymbol);

}  // namespace chess
