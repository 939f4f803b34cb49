#pragma once
// The rewards-track text of a player's saved data ("BattlePassGainsIsGotten"): one JSON
// object with the member "battlePassGainsIsGotten", an object from step names to the number of
// the piece kind received there (0 while the step is not taken), in the map's order:
// {"battlePassGainsIsGotten":{"FreePiece0":12,"FreePiece2":0}}. On reading, a key may also be
// a step's number.
//
// Usage:
//   client.UpdateUserData({{"BattlePassGainsIsGotten",
//                           WriteBattlePassText(data.battlePassGainsIsGotten)}}, ...);

#include <optional>
#include <string>
#include <string_view>

#include "data/records.h"

namespace chess {

std::string WriteBattlePassText(const BattlePassGainsIsGotten& gains);

// Members the record does not know are ignored and a missing map reads as empty; nullopt when
// the text is not a JSON object, a key names no step (or names one twice) or a value is no
// piece kind's number.
std::optional<BattlePassGainsIsGotten> ReadBattlePassText(std::string_view text);

}  // namespace chess
