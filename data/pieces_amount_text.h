#pragma once
// The pieces text of a player's saved data ("PiecesInStock" and "PiecesInSquad"): one JSON
// object with the member "PieceTypeAmount", an object from piece kind names to counts in the
// map's order: {"PieceTypeAmount":{"King":1,"Pawn":0,"Rook":2}}. On reading, a key may also be
// a kind's number.
//
// Usage:
//   client.UpdateUserData({{"PiecesInSquad", WritePiecesAmountText(data.piecesInSquad)}}, ...);
//   if (auto squad = ReadPiecesAmountText(text)) data.piecesInSquad = *squad;

#include <optional>
#include <string>
#include <string_view>

#include "data/records.h"

namespace chess {

std::string WritePiecesAmountText(const PiecesAmount& pieces);

// Members the record does not know are ignored and a missing map reads as empty; nullopt when
// the text is not a JSON object, a key names no piece kind (or names one twice) or a count is
// not a whole number from 0 up.
std::optional<PiecesAmount> ReadPiecesAmountText(std::string_view text);

}  // namespace chess
