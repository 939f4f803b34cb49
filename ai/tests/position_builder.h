/*
 * Turns a short list of pieces into a Position, so a test names only the occupied squares. Each
 * PieceAt entry is copied onto a board whose other places keep their default state.
 */
#pragma once
// Positions for the AI's tests, written piece by piece.

#include <string>
#include <utility>
#include <vector>

#include "board/position.h"

namespace chess::testing {

struct PieceAt {
    int row, column;
    PieceType type;
    GameColor color;
    bool isHiding = false;        // Spy
    bool isPowerChanged = false;  // Assassin
    int moveLength = 1;           // Princess
};

inline Position MakePosition(const std::vector<PieceAt>& pieces, int rows = 8, int columns = 8,
                             GameColor turnColor = GameColor::White) {
    Position position;
    position.boardNumbersCount = rows;
    position.boardSymbolsCount = columns;
    position.places.assign(static_cast<size_t>(rows * columns), PlacePosition{});
    position.turnColor = turnColor;
    for (const PieceAt& p : pieces) {
        // The places are sized before this first access. If two entries name the same square, the
        // later one overwrites the earlier.
        PlacePosition& place = position.At(p.row, p.column);
        place.pieceType = p.type;
        place.gameColor = p.color;
        place.isHiding = p.isHiding;
        place.isPowerChanged = p.isPowerChanged;
        place.moveLength = p.moveLength;
    }
    return position;
}

using Cell = std::pair<int, int>;  // row, column

}  // namespace chess::testing
