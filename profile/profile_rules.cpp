/*
 * Decides on display names, the player's own leaderboard entry and referral codes from the
 * arguments alone, keeping no state; the display-name check builds on the character count and the
 * AI-name lookup.
 */
#include "profile/profile_rules.h"

#include <algorithm>

#include "menu/account_name.h"
#include "platform/text/utf8.h"

namespace chess {

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) {
        const Utf8Sequence sequence = ReadUtf8Sequence(text, at);
        // A broken sequence advances by one byte, so it can't stall the loop; "ÄÖÜ" is six bytes
        // and counts 3.
        at += sequence.status == Utf8Status::Ok ? sequence.length : 1;
    }
    return count;
}

bool IsAIName(std::string_view name, const AINames& aiNames) {
    return aiNames.aiNames.get(std::string(name)) != nullptr;
}

bool IsAllowedDisplayName(std::string_view name, const AINames& aiNames) {
    return !name.empty() && CharacterCount(name) <= kMaxDisplayNameLength &&
           !IsAIName(name, aiNames);
}

bool IsOwnLeaderboardEntry(std::string_view entryName, std::string_view shownName,
                           std::string_view entityId) {
    if (entryName == shownName)
        return true;
    // The size check keeps substr in range: with the id "E1", "PlayerE1" matches, while "Player"
    // is too short.
    return entryName.size() == kDefaultDisplayNamePrefix.size() + entityId.size() &&
           entryName.starts_with(kDefaultDisplayNamePrefix) &&
           entryName.substr(kDefaultDisplayNamePrefix.size()) == entityId;
}

bool IsAffiliateCode(std::string_view code, const AffiliateCodes& codes) {
    return std::find(codes.affiliateCodes.begin(), codes.affiliateCodes.end(), code) !=
           codes.affiliateCodes.end();
}

}  // namespace chess
