#pragma once
// A kind whose legal places are exactly its movement pattern: the pattern's scans run from the
// start place, in order. Most kinds are this class with their own name.

#include "board/move_patterns.h"
#include "board/piece.h"

namespace chess {

template <PieceType Kind>
class PatternPiece : public Piece {
  public:
    static constexpr MovePattern kPattern = PatternOf(Kind);
    static_assert(!kPattern.empty(), "this kind has no movement table");

    PatternPiece(Board& board, GameColor gameColor, PieceType pieceType = Kind)
        : Piece(board, gameColor, pieceType) {}

    const Places& GetLegalPlacesToMove(Place& startPlace) override {
        return ScanPattern(startPlace, kPattern);
    }
};

}  // namespace chess
