#pragma once
// Piece values for the AI's tests: the classic kinds at their usual weights and the special
// kinds spread from 10 to 45, so that both sides of the evaluation's threshold of 40 occur.

#include "data/records.h"

namespace chess::testing {

inline AllPieceTypeParameters TestPieceValues() {
    AllPieceTypeParameters p;
    p.maxSquadPower = 400;
    const int classic[] = {0, 10, 30, 30, 50, 90, 100};
    for (int n = 0; n <= 6; ++n)
        p.piecesParameters[static_cast<PieceType>(n)].value = classic[n];
    for (int n = 7; n <= kPieceKindCount; ++n)
        p.piecesParameters[static_cast<PieceType>(n)].value = 10 + (n * 7) % 36;
    p.piecesParameters[PieceType::ExtraKing].value = 100;
    return p;
}

// The standard squad: the classic home row.
inline PiecesAmount TestStandartStock() {
    PiecesAmount s;
    s.pieceTypeAmount[PieceType::Rook] = 2;
    s.pieceTypeAmount[PieceType::Knight] = 2;
    s.pieceTypeAmount[PieceType::Bishop] = 2;
    s.pieceTypeAmount[PieceType::Queen] = 1;
    s.pieceTypeAmount[PieceType::King] = 1;
    return s;
}

}  // namespace chess::testing
