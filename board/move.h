#pragma once
// A place's address and a move as values. They cross the model's boundary (the match, its
// screen, the scripts, the command line, the tests) where loose ints in a fixed order would
// still compile with two of them swapped; the wire keeps its five int32 fields and converts
// at its edge.

#include <compare>

namespace chess {

// Where a place is: row (its positionNumber, 0 is White's home row) and column (its
// positionSymbol).
struct PlaceAddress {
    int row = 0;
    int column = 0;
    auto operator<=>(const PlaceAddress&) const = default;
};

// One move as the match sends it: the piece on start goes to the tapped target, and
// randomParameter (0..99) decides whatever the move leaves to chance.
struct BoardMove {
    PlaceAddress start;
    PlaceAddress target;
    int randomParameter = 0;
    auto operator<=>(const BoardMove&) const = default;
};

inline constexpr int kMaxRandomParameter = 99;

constexpr bool IsRandomParameterInRange(int randomParameter) {
    return randomParameter >= 0 && randomParameter <= kMaxRandomParameter;
}

}  // namespace chess
