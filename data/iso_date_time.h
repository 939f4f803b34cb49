#pragma once
// ISO 8601 forms of a date-time in the cloud-save texts: written with seconds in this
// process's local time and its UTC offset (2024-03-05T00:00:00+01:00), or 0001-01-01T00:00:00
// while unset; read keeping the instant (a text without a zone is this process's local time,
// "Z" is UTC, fractions of a second are kept to the microsecond).

#include <optional>
#include <string>
#include <string_view>

#include "data/date_time.h"

namespace chess {

std::string WriteIsoDateTime(const DateTime& value);
std::optional<DateTime> ReadIsoDateTime(std::string_view text);

}  // namespace chess
