#pragma once
// The profile's rules, apart from its screen: which display names a player may take, which
// entry of the friend leaderboard is the player's own, and which referral codes count.

#include <string>
#include <string_view>

#include "data/records.h"

namespace chess {

// The longest display name, in characters (code points).
inline constexpr size_t kMaxDisplayNameLength = 16;

// Characters of a UTF-8 text; a broken byte counts as one.
size_t CharacterCount(std::string_view text);

// A name the player may ask for: not empty, at most 16 characters, and no AI opponent's name.
bool IsAllowedDisplayName(std::string_view name, const AINames& aiNames);

// Whether an AI opponent goes by this name.
bool IsAIName(std::string_view name, const AINames& aiNames);

// The player's own entry: under the name shown, or under the default name
// (kDefaultDisplayNamePrefix and the own entity id).
bool IsOwnLeaderboardEntry(std::string_view entryName, std::string_view shownName,
                           std::string_view entityId);

// A referral code of the list, matched exactly (letter case included).
bool IsAffiliateCode(std::string_view code, const AffiliateCodes& codes);

}  // namespace chess
