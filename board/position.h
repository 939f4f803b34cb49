#pragma once
// A whole board as data: the size, what stands on each place with the state that decides its
// moves (a Spy's hiding and last move, an Assassin's arming, a Princess's range), and the side
// to move. The position text reads and writes it; a board loads it and describes itself in it.

#include <vector>

#include "data/enums.h"

namespace chess {

struct PlacePosition {
    PieceType pieceType = PieceType::Neither;  // Neither: an empty place
    GameColor gameColor = GameColor::Neither;
    bool isHiding = false;        // a Spy only
    bool isMoved = false;         // a Spy only
    bool isPowerChanged = false;  // an Assassin only
    int moveLength = 1;           // a Princess only
    bool operator==(const PlacePosition&) const = default;
};

struct Position {
    int boardNumbersCount = 8;
    int boardSymbolsCount = 8;
    std::vector<PlacePosition> places;  // row by row from row 0, within a row from column 0
    GameColor turnColor = GameColor::White;

    PlacePosition& At(int positionNumber, int positionSymbol) {
        return places[static_cast<size_t>(positionNumber * boardSymbolsCount + positionSymbol)];
    }
    const PlacePosition& At(int positionNumber, int positionSymbol) const {
        return places[static_cast<size_t>(positionNumber * boardSymbolsCount + positionSymbol)];
    }
    bool operator==(const Position&) const = default;
};

}  // namespace chess
