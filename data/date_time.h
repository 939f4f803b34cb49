#pragma once
// A date and time as an instant: microseconds since 1970-01-01T00:00:00 UTC. The game's unset
// value is 0001-01-01T00:00:00 (written without a zone), kept as the smallest instant the
// type can name, so that "unset" sorts before every real date.

#include <compare>
#include <cstdint>

namespace chess {

struct DateTime {
    // 0001-01-01T00:00:00 UTC: 719162 days before 1970-01-01.
    static constexpr int64_t kMinUnixMicros = -719162LL * 86400LL * 1000000LL;

    int64_t unixMicros = kMinUnixMicros;

    static constexpr DateTime Min() { return DateTime{}; }
    constexpr bool IsMin() const { return unixMicros == kMinUnixMicros; }
    auto operator<=>(const DateTime&) const = default;
};

}  // namespace chess
