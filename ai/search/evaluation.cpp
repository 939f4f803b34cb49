/*
 * Fills the tables from which Term scores a piece on a square by lookups and one addition. The
 * values come first, because the sign and bonus class of each code derive from them.
 */
#include "ai/search/evaluation.h"

namespace chess::search {

Evaluation::Evaluation(const AllPieceTypeParameters& parameters) {
    for (int n = 0; n <= kPieceKindCount; ++n) {
        const PieceTypeParameters* entry =
            parameters.piecesParameters.get(static_cast<PieceType>(n));
        // A kind without parameters counts as worth 0.
        values_[n] = entry ? entry->value : 0;
    }
    for (int kind = 1; kind < kSearchKindCount; ++kind) {
        const PieceType type = PieceTypeOfKind(kind);
        const int32_t value = values_[static_cast<int>(type)];
        const uint8_t bonusKind = type == PieceType::Pawn            ? 1
                                  : value < kPositionBonusValueLimit ? 3
                                                                     : 0;
        for (Side side : {kWhite, kBlack}) {
            const Code code = MakeCode(kind, side);
            signedValue_[code] = side == kWhite ? value : -value;
            // Relies on White being 0 and Black 1: a Black pawn gets 1 + 1 = 2, the row of bonus_
            // filled with negated pawn weights below.
            bonusClass_[code] = bonusKind == 0 ? 0 : static_cast<uint8_t>(bonusKind + side);
        }
    }
    for (int row = 0; row < kMaxRows; ++row) {
        for (int column = 0; column < kMaxColumns; ++column) {
            const Square sq = MakeSquare(row, column);
            const int white = RowFromOwnSide(row, GameColor::White);
            const int black = RowFromOwnSide(row, GameColor::Black);
            bonus_[1][sq] = kPawnWeights[white][column];
            bonus_[2][sq] = -kPawnWeights[black][column];
            bonus_[3][sq] = kPieceWeights[white][column];
            bonus_[4][sq] = -kPieceWeights[black][column];
        }
    }
}

}  // namespace chess::search
