// The board's own check of its bookkeeping, run after every move by debug builds.
#include <set>

#include "board/board.h"
#include "board/position_text.h"

namespace chess {

namespace {

bool IsKing(const Piece& piece) {
    return piece.pieceType == PieceType::King || piece.pieceType == PieceType::ExtraKing;
}

std::string Where(const Place& place) {
    return FormatPlace(place.positionNumber, place.positionSymbol);
}

}  // namespace

Board::KingCounts Board::CountKings() const {
    KingCounts counts;
    for (const Place& place : Places()) {
        if (!place.piece || !IsKing(*place.piece))
            continue;
        if (place.piece->gameColor == GameColor::White)
            ++counts.white;
        else if (place.piece->gameColor == GameColor::Black)
            ++counts.black;
    }
    return counts;
}

std::string Board::CheckConsistency(const KingCounts& before) const {
    std::set<const Piece*> placed;
    for (int row = 0; row < boardNumbersCount_; ++row) {
        for (int column = 0; column < boardSymbolsCount_; ++column) {
            const Place& place = PlaceAt(row, column);
            if (place.board != this || place.positionNumber != row ||
                place.positionSymbol != column) {
                return "the place at " + Where(place) + " does not know its board or address";
            }
            if (!place.piece)
                continue;
            if (place.piece->IsRemoved())
                return "a removed piece stands on " + Where(place);
            if (!placed.insert(place.piece).second)
                return "a piece stands on two places, one of them " + Where(place);
        }
    }
    for (const auto& piece : pieces_) {
        if (!piece->IsRemoved() && !placed.contains(piece.get()))
            return "a piece that was not removed stands on no place";
    }
    const KingCounts after = CountKings();
    const bool whiteFell = before.white > 0 && after.white == 0;
    const bool blackFell = before.black > 0 && after.black == 0;
    // The loss is seen in the move itself (the board may be rebuilt for a new tutorial stage
    // right after it) or stands: nobody moves any more.
    const bool lost = lostColorOfMove_ != GameColor::Neither || turnColor() == GameColor::Neither;
    if ((whiteFell || blackFell) && !lost)
        return std::string(whiteFell ? "White" : "Black") + " lost its last king but plays on";
    return {};
}

}  // namespace chess
