#pragma once
// One player's rating-relevant data: sent by the player's client at the start of a match and
// returned, updated, to every client at its end. It travels field by field in declaration order
// (the nested records in place); see wire_codecs.h.

#include <optional>
#include <string>

#include "data/records.h"

namespace chess {

struct GameEndPlayerInfo {
    int rate = 0;
    std::optional<std::string> backendID;  // null until a player's record is filled
    ExtraRatingInfo extraRatingInfo;
    Multiplier multiplier;
    int battlePassPoints = 0;
    int wins = 0;
    int losses = 0;
    bool operator==(const GameEndPlayerInfo&) const = default;
};

}  // namespace chess
