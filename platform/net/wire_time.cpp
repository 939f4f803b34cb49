/*
 * Converts between an instant in microseconds since 1970 and a wall-clock date and time at a given
 * UTC offset, and asks the system for the local offset at an instant. Both directions pass through
 * a day count, with the time of day kept apart from it. Divisions that may meet a negative number
 * round down, so instants before 1970 still get a time of day counted forward from midnight.
 */
#include "platform/net/wire_time.h"

#include <ctime>

namespace chess::net {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;

// Rounds toward negative infinity where "/" truncates toward zero: -1 over 86400 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date, and back (the era-based method, exact for every
// date a 64-bit day count can hold).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // Counts days from 1 March, so that a leap day comes last in its year: 1 January has m + 9 =
    // 10, hence (1530 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On an era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

CivilTime ToCivil(int64_t unixMicros, int32_t utcOffsetSeconds) {
    // The offset goes in before the split, so it can move the date as well as the hour.
    const int64_t localMicros = unixMicros + int64_t{utcOffsetSeconds} * kMicrosPerSecond;
    const int64_t seconds = FloorDiv(localMicros, kMicrosPerSecond);
    const int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const int64_t secondOfDay = seconds - days * kSecondsPerDay;
    CivilTime c;
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(secondOfDay / 3600);
    c.minute = static_cast<int>(secondOfDay / 60 % 60);
    c.second = static_cast<int>(secondOfDay % 60);
    c.micros = static_cast<int>(localMicros - seconds * kMicrosPerSecond);
    return c;
}

int64_t FromCivil(const CivilTime& c, int32_t utcOffsetSeconds) {
    const int64_t days = DaysFromCivil(c.year, c.month, c.day);
    const int64_t seconds = days * kSecondsPerDay + c.hour * 3600 + c.minute * 60 + c.second -
                            int64_t{utcOffsetSeconds};
    return seconds * kMicrosPerSecond + c.micros;
}

int32_t LocalUtcOffsetSeconds(int64_t unixMicros) {
    const std::time_t t = static_cast<std::time_t>(FloorDiv(unixMicros, kMicrosPerSecond));
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    const long offset = local.tm_gmtoff;
    // Keeps the result within what Codec<WireInstant> accepts on reading.
    if (offset < -kMaxUtcOffsetSeconds || offset > kMaxUtcOffsetSeconds)
        return 0;
    return static_cast<int32_t>(offset);
}

}  // namespace chess::net
