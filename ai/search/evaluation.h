#pragma once
// The material-and-position evaluation in the units of the piece values: every piece counts its
// value plus a bonus by its place seen from its own side (pawnWeights for pawns, pieceWeights for
// kinds worth less than 40, none for the others), added for one side and subtracted for the
// other. The search keeps it from White's view; a side's value is that or its negative.

#include <array>
#include <cstdint>

#include "ai/search/piece_code.h"
#include "data/records.h"

namespace chess::search {

// Kinds worth this much or more get no position bonus.
inline constexpr int kPositionBonusValueLimit = 40;

using WeightTable = std::array<std::array<int32_t, 8>, 8>;  // [row from own side][column]

// Every column of a row has the same pawn bonus.
inline constexpr WeightTable kPawnWeights = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {3, 3, 3, 3, 3, 3, 3, 3},
    {5, 5, 5, 5, 5, 5, 5, 5},
    {8, 8, 8, 8, 8, 8, 8, 8},
    {90, 90, 90, 90, 90, 90, 90, 90},
}};

inline constexpr WeightTable kPieceWeights = {{
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 1, 1, 0},
    {0, 1, 2, 2, 2, 2, 1, 0},
    {0, 1, 2, 3, 3, 2, 1, 0},
    {0, 1, 2, 3, 3, 2, 1, 0},
    {0, 1, 2, 2, 2, 2, 1, 0},
    {0, 1, 1, 1, 1, 1, 1, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
}};

// The row from a piece's own side: its row for White, 7 - row for Black.
constexpr int RowFromOwnSide(int row, GameColor color) {
    return color == GameColor::White ? row : 7 - row;
}

// The evaluation's tables for one set of piece values.
class Evaluation {
  public:
    explicit Evaluation(const AllPieceTypeParameters& parameters);

    // What a piece contributes on a square, from White's view (negative for Black's pieces).
    int32_t Term(Code code, Square sq) const {
        return signedValue_[code] + bonus_[bonusClass_[code]][sq];
    }
    int32_t Value(PieceType kind) const { return values_[static_cast<int>(kind)]; }
    // The value of the piece a code stands for, whatever its side.
    int32_t ValueOfCode(Code code) const {
        return values_[static_cast<int>(PieceTypeOfKind(KindOf(code)))];
    }

  private:
    std::array<int32_t, kPieceKindCount + 1> values_{};
    std::array<int32_t, 256> signedValue_{};
    std::array<uint8_t, 256> bonusClass_{};  // 0 none, 1/2 White/Black pawn, 3/4 White/Black piece
    std::array<std::array<int32_t, 256>, 5> bonus_{};
};

}  // namespace chess::search
