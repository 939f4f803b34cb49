/*
 * Checks the conversion between civil dates and microseconds since the Unix epoch, with the UTC
 * offset given explicitly or taken from the process's time zone. Offsets are seconds east of UTC.
 * The cases go both ways, so FromCivil and ToCivil must undo each other.
 */
#include "platform/net/wire_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace chess::net {
namespace {

constexpr int32_t kHour = 3600;

TEST(WireTime, CivilConversionsWithExplicitOffsets) {
    struct Case {
        CivilTime civil;
        int32_t offset;
        int64_t unixSeconds;
    };
    // The second and third rows are one instant, 15:00 UTC on 22 December, seen from +9 h and -5
    // h. The others cover a leap day, the second before the epoch and year 1.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0, 0}, 0, 0},
        {{2026, 12, 23, 0, 0, 0, 0}, 9 * kHour, 1'797'951'600},
        {{2026, 12, 22, 10, 0, 0, 0}, -5 * kHour, 1'797'951'600},
        {{2024, 2, 29, 23, 59, 59, 0}, 0, 1'709'251'199},
        {{1969, 12, 31, 23, 59, 59, 0}, 0, -1},
        {{1, 1, 1, 0, 0, 0, 0}, 0, -62'135'596'800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromCivil(c.civil, c.offset), c.unixSeconds * 1'000'000);
        EXPECT_EQ(ToCivil(c.unixSeconds * 1'000'000, c.offset), c.civil);
    }
    // One microsecond before the epoch must round down to the previous second, with 999,999 as the
    // fraction; rounding toward zero would give a negative one.
    EXPECT_EQ(ToCivil(-1, 0), (CivilTime{1969, 12, 31, 23, 59, 59, 999'999}));
}

// The recharge date's trip: the server's local midnight goes to a client five hours west of
// UTC, which keeps the instant (and shows its own local time of it), and comes back.
TEST(WireTime, ServerMidnightSurvivesATripThroughAnotherZone) {
    const int32_t serverOffset = 9 * kHour, clientOffset = -5 * kHour;
    const CivilTime midnight{2026, 12, 23, 0, 0, 0, 0};
    const WireInstant sent{FromCivil(midnight, serverOffset), serverOffset};
    const CivilTime onClient = ToCivil(sent.unixMicros, clientOffset);
    EXPECT_EQ(onClient, (CivilTime{2026, 12, 22, 10, 0, 0, 0}));
    const WireInstant back{FromCivil(onClient, clientOffset), clientOffset};
    EXPECT_EQ(ToCivil(back.unixMicros, serverOffset), midnight);
}

TEST(WireTime, LocalOffsetFollowsTheZone) {
    // Copied because setenv may invalidate the pointer that getenv returned.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    // POSIX zone strings count westward, so "XST-9" lies nine hours east of UTC.
    setenv("TZ", "XST-9", 1);
    tzset();
    EXPECT_EQ(LocalUtcOffsetSeconds(1'797'951'600'000'000), 9 * kHour);
    setenv("TZ", "YST+5", 1);
    tzset();
    EXPECT_EQ(LocalUtcOffsetSeconds(1'797'951'600'000'000), -5 * kHour);
    // An unset variable is removed again rather than left empty, so later tests see the original
    // zone.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace chess::net
