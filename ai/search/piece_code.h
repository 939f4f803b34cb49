#pragma once
// The search's compact board: a 16 x 16 mailbox of one-byte piece codes with the playing area
// (at most 8 x 8) in the middle and a border of off-board codes four places wide, so that every
// leap (at most four places) and every ride step lands on a code without a range check. The 1x8
// and 4x8 boards are the same mailbox with their missing columns marked off-board.
//
// A piece code carries everything the move rules read of a piece, including the state the kind
// keeps between moves (a Spy hiding, an Assassin armed, a Princess's ride length), because a
// virtual move carries that state along with the piece:
//
//   bit 7     off-board (the whole code is kOffBoard)
//   bit 6     Black
//   bits 0-5  the search kind: 0 empty, 1..35 the PieceType numbers (Spy visible, Assassin not
//             armed, Princess of length 1), 36 hiding Spy, 37 armed Assassin, 38..43 Princess of
//             length 2..7

#include <cstdint>

#include "board/position.h"
#include "data/enums.h"

namespace chess::search {

using Square = uint8_t;  // (row + 4) * 16 + (column + 4)
using Code = uint8_t;

inline constexpr Code kEmpty = 0;
inline constexpr Code kOffBoard = 0x80;
inline constexpr Code kBlackBit = 0x40;
inline constexpr Code kKindMask = 0x3F;

inline constexpr int kHidingSpy = 36;
inline constexpr int kArmedAssassin = 37;
inline constexpr int kPrincessLength2 = 38;  // 38..43: length 2..7
inline constexpr int kSearchKindCount = 44;
inline constexpr int kMaxPrincessLength = 7;  // longer rides leave an 8-row board anyway

inline constexpr int kMaxRows = 8;
inline constexpr int kMaxColumns = 8;

// Colour index: 0 White, 1 Black.
enum Side : uint8_t { kWhite = 0, kBlack = 1 };
constexpr Side Opposite(Side side) {
    return static_cast<Side>(side ^ 1);
}
constexpr Side SideOf(GameColor color) {
    return color == GameColor::Black ? kBlack : kWhite;
}
constexpr GameColor ColorOf(Side side) {
    return side == kBlack ? GameColor::Black : GameColor::White;
}

constexpr Square MakeSquare(int row, int column) {
    return static_cast<Square>((row + 4) * 16 + column + 4);
}
constexpr int RowOf(Square sq) {
    return (sq >> 4) - 4;
}
constexpr int ColumnOf(Square sq) {
    return (sq & 15) - 4;
}
constexpr int Delta(int dn, int ds) {
    return dn * 16 + ds;
}
// Index 0..63 of an on-board square, row by row: ascending order is the board's scan order.
constexpr int Index64(Square sq) {
    return RowOf(sq) * 8 + ColumnOf(sq);
}
constexpr Square FromIndex64(int index) {
    return MakeSquare(index >> 3, index & 7);
}

constexpr int KindOf(Code code) {
    return code & kKindMask;
}
constexpr Side SideOfCode(Code code) {
    return (code & kBlackBit) ? kBlack : kWhite;
}
constexpr Code MakeCode(int searchKind, Side side) {
    return static_cast<Code>(searchKind | (side == kBlack ? kBlackBit : 0));
}

// The PieceType a search kind stands for.
constexpr PieceType PieceTypeOfKind(int kind) {
    if (kind <= kPieceKindCount)
        return static_cast<PieceType>(kind);
    if (kind == kHidingSpy)
        return PieceType::Spy;
    if (kind == kArmedAssassin)
        return PieceType::Assassin;
    return PieceType::Princess;
}

// The code of what stands on a place of a written position (kEmpty for an empty place).
Code EncodePlace(const PlacePosition& place);

// Ride length of a Princess kind (1 for the plain Princess code).
constexpr int PrincessLength(int kind) {
    return kind == static_cast<int>(PieceType::Princess) ? 1 : kind - kPrincessLength2 + 2;
}

}  // namespace chess::search
