#pragma once
// Positions of every kind for the comparison of the two searches: the three board shapes,
// sparse and crowded boards, every kind of piece with every state (hiding Spies, armed
// Assassins, Princesses of several lengths), pawns on every row.

#include "ai/tests/position_builder.h"
#include "platform/random/random.h"

namespace chess::testing {

inline Position RandomPosition(Random& random) {
    const int shape = random.Range(0, 10);
    const int columns = shape == 0 ? 1 : shape == 1 ? 4 : 8;
    const int rows = 8;
    // From a few pieces to a crowded board.
    const int density = random.Range(5, 70);
    Position position =
        MakePosition({}, rows, columns, random.Range(0, 2) ? GameColor::White : GameColor::Black);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (random.Range(0, 100) >= density)
                continue;
            PlacePosition& place = position.At(row, column);
            // Pawns and classic kinds a little more often, as on real boards.
            const int draw = random.Range(0, 50);
            place.pieceType = draw < 15 ? PieceType::Pawn
                              : draw < 20
                                  ? static_cast<PieceType>(random.Range(2, 7))
                                  : static_cast<PieceType>(random.Range(1, kPieceKindCount + 1));
            place.gameColor = random.Range(0, 2) ? GameColor::White : GameColor::Black;
            if (place.pieceType == PieceType::Spy) {
                place.isHiding = random.Range(0, 2) == 1;
                place.isMoved = place.isHiding;
            }
            if (place.pieceType == PieceType::Assassin)
                place.isPowerChanged = random.Range(0, 2) == 1;
            if (place.pieceType == PieceType::Princess)
                place.moveLength = random.Range(1, 9);
        }
    }
    return position;
}

}  // namespace chess::testing
