/*
 * Converts between microsecond instants and ISO 8601 text. Writing asks for the local UTC offset
 * at that very instant; reading takes fixed character positions for date and time, then an
 * optional fraction, then an optional zone. One fixed text stands for the unset value in both
 * directions and bypasses the calendar code.
 */
#include "data/iso_date_time.h"

#include <charconv>
#include <cstdio>

#include "platform/net/wire_time.h"

namespace chess {

namespace {

bool ReadDigits(std::string_view text, size_t at, size_t count, int64_t& out) {
    // Checks the range before touching the text, and out is written only when all count characters
    // are digits.
    if (at + count > text.size())
        return false;
    int64_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

int DaysInMonth(int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 has 29 days in February, 1900
    // has 28.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The local offset that holds at a local wall-clock time (checked at the instant it names).
int64_t FromLocalCivil(const net::CivilTime& civil) {
    // Reads the local time as if it were UTC to get a first offset, then asks again at the
    // resulting instant. At +01:00, 12:00 gives 11:00 UTC; if a clock change lies between the two,
    // the second offset wins.
    int64_t guess = net::FromCivil(civil, 0);
    int32_t offset = net::LocalUtcOffsetSeconds(guess);
    int64_t instant = net::FromCivil(civil, offset);
    const int32_t second = net::LocalUtcOffsetSeconds(instant);
    if (second != offset)
        instant = net::FromCivil(civil, second);
    return instant;
}

}  // namespace

std::string WriteIsoDateTime(const DateTime& value) {
    if (value.IsMin())
        return "0001-01-01T00:00:00";
    const int32_t offset = net::LocalUtcOffsetSeconds(value.unixMicros);
    const net::CivilTime c = net::ToCivil(value.unixMicros, offset);
    // The sign is printed separately, so the division works on a positive number: -19800 becomes
    // 19800 and prints as "-05:30". Fractions of a second are not written.
    const int32_t magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                  static_cast<long long>(c.year), c.month, c.day, c.hour, c.minute, c.second,
                  offset < 0 ? '-' : '+', magnitude / 3600, magnitude % 3600 / 60);
    return text;
}

std::optional<DateTime> ReadIsoDateTime(std::string_view text) {
    if (text == "0001-01-01T00:00:00")
        return DateTime::Min();
    int64_t year, month, day, hour, minute, second;
    // The length test comes first so that the separator positions, up to index 16, exist.
    if (text.size() < 19 || !ReadDigits(text, 0, 4, year) || text[4] != '-' ||
        !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day) ||
        text[10] != 'T' || !ReadDigits(text, 11, 2, hour) || text[13] != ':' ||
        !ReadDigits(text, 14, 2, minute) || text[16] != ':' || !ReadDigits(text, 17, 2, second))
        return std::nullopt;
    // The month is tested before DaysInMonth uses it as an array index. A leap second (60) is
    // refused.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, static_cast<int>(month)) ||
        hour > 23 || minute > 59 || second > 59 || year < 1)
        return std::nullopt;
    size_t at = 19;
    int micros = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits past the sixth are skipped without rounding: ".1234567" gives 123456, and
            // ".5" is padded below to 500000.
            if (digits < 6)
                micros = micros * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
        for (; digits < 6; ++digits)
            micros *= 10;
    }
    net::CivilTime civil{year,
                         static_cast<int>(month),
                         static_cast<int>(day),
                         static_cast<int>(hour),
                         static_cast<int>(minute),
                         static_cast<int>(second),
                         micros};
    if (at == text.size())
        return DateTime{FromLocalCivil(civil)};
    if (text[at] == 'Z' && at + 1 == text.size())
        return DateTime{net::FromCivil(civil, 0)};
    int64_t offsetHours, offsetMinutes;
    // The zone must be exactly six characters, such as "+01:00"; "+0100" or trailing text is
    // refused.
    if ((text[at] != '+' && text[at] != '-') || text.size() != at + 6 ||
        !ReadDigits(text, at + 1, 2, offsetHours) || text[at + 3] != ':' ||
        !ReadDigits(text, at + 4, 2, offsetMinutes) || offsetHours > 18 || offsetMinutes > 59)
        return std::nullopt;
    const int32_t offset = static_cast<int32_t>((offsetHours * 3600 + offsetMinutes * 60) *
                                                (text[at] == '-' ? -1 : 1));
    return DateTime{net::FromCivil(civil, offset)};
}

}  // namespace chess
