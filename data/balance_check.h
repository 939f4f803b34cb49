#pragma once
// Whether a balance table would be applied whole: the table is run through its converter on
// copies of the content's records, so nothing of `content` changes. The backend checks every
// uploaded table this way before it serves it.
//
// Usage:
//   const ConversionOutcome outcome = CheckBalanceTable(kPiecesTableFile, GetTable(text), data);
//   if (!outcome.completed) refuse(outcome.failure);  // "row 3: ..."

#include <string_view>

#include "data/balance_converters.h"
#include "data/game_data.h"

namespace chess {

// tableFile is one of the k*TableFile names of data/default_balance.h; any other name answers
// a failure.
ConversionOutcome CheckBalanceTable(std::string_view tableFile, const Table& table,
                                    const GameData& content);

}  // namespace chess
