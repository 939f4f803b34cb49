#pragma once
// The "ProgressData" text of a player's saved data, as the match server writes it after a
// rated match and reads it back when it rebuilds a player's rating record: one JSON object
// with battlePassPoints, extraRatingInfo {ratingDeviation, volatility}, multiplier
// {rechargeDate, multiplier} and isReviewRequired, in that order. Decimals are written in the
// shortest form that reads back to the same value, with ".0" for whole values; rechargeDate is
// ISO 8601 with seconds and the writer's UTC offset (2024-03-05T00:00:00+01:00), or
// 0001-01-01T00:00:00 while unset.

#include <optional>
#include <string>
#include <string_view>

#include "data/date_time.h"
#include "data/records.h"

namespace chess {

std::string WriteProgressText(const ProgressData& progress);

// Members the record does not know are ignored and missing ones keep their defaults; nullopt
// when the text is not a JSON object or a member has the wrong type.
std::optional<ProgressData> ReadProgressText(std::string_view text);

// ISO 8601 forms of a date-time: written in this process's local time with its offset;
// read keeping the instant (a text without a zone is this process's local time).
std::string WriteIsoDateTime(const DateTime& value);
std::optional<DateTime> ReadIsoDateTime(std::string_view text);

}  // namespace chess
