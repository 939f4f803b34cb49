#pragma once
// The "ProgressData" text of a player's saved data, written by the app's cloud save and by
// the match server after a rated match, and read by both: one JSON object with
// battlePassPoints, extraRatingInfo {ratingDeviation, volatility}, multiplier
// {rechargeDate, multiplier} and isReviewRequired, in that order. Decimals are written in the
// shortest form that reads back to the same value, with ".0" for whole values (90.0, 0.06);
// rechargeDate in the ISO 8601 form of data/iso_date_time.h.
//
// Usage:
//   client.UpdateUserData({{"ProgressData", WriteProgressText(data.progressData)}}, ...);
//   if (auto progress = ReadProgressText(text)) data.progressData = *progress;

#include <optional>
#include <string>
#include <string_view>

#include "data/iso_date_time.h"
#include "data/records.h"

namespace chess {

std::string WriteProgressText(const ProgressData& progress);

// Members the record does not know are ignored and missing ones keep their defaults (0, the
// unset date, false); nullopt when the text is not a JSON object or a member has the wrong
// type.
std::optional<ProgressData> ReadProgressText(std::string_view text);

}  // namespace chess
