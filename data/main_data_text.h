#pragma once
// The "MainData" text of a player's saved data (the settings text): one JSON object with
// tutorialStage (its number), dustAmount, isShowPossibleMoves, isFriendCanInviteToFight,
// isCurrentAccountLinked, soundVolume, battlePassDateUpdate, affiliateCode,
// isReviewRequireShowed and isNewerShowReviewAgain, in that order (not the record's order).
// soundVolume is the shortest decimal that reads back to the same value, with ".0" for whole
// values; an unset text (empty) is written as null.
//
// Usage:
//   client.UpdateUserData({{"MainData", WriteMainDataText(data.mainData)}}, ...);
//   if (auto main = ReadMainDataText(text)) data.mainData = *main;

#include <optional>
#include <string>
#include <string_view>

#include "data/records.h"

namespace chess {

std::string WriteMainDataText(const MainData& mainData);

// Members the record does not know are ignored and missing ones take the text's defaults (0,
// false, null: a text without soundVolume is silent), not the new player's settings;
// nullopt when the text is not a JSON object, a member has the wrong type, tutorialStage is
// no stage's number or soundVolume lies outside 0 to 1.
std::optional<MainData> ReadMainDataText(std::string_view text);

}  // namespace chess
