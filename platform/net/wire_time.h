#pragma once
// Date-times on the wire. A date-time travels as its instant (microseconds since
// 1970-01-01T00:00:00 UTC) and the sender's UTC offset at that instant, so the receiver gets
// the same instant and reads it as its own local time, while the sender's wall-clock time can
// still be told from the message. The civil-time helpers take an explicit offset, so the
// conversion between two zones is tested without changing the process's zone.

#include <cstdint>

#include "platform/net/codec.h"

namespace chess::net {

inline constexpr int32_t kMaxUtcOffsetSeconds = 18 * 3600;

struct WireInstant {
    int64_t unixMicros = 0;
    int32_t utcOffsetSeconds = 0;  // the sender's, east of Greenwich positive
    bool operator==(const WireInstant&) const = default;
};

template <>
struct Codec<WireInstant> {
    static constexpr size_t kMinBytes = 12;
    static void Write(WireWriter& w, const WireInstant& v) {
        w.I64(v.unixMicros);
        w.I32(v.utcOffsetSeconds);
    }
    static bool Read(WireReader& r, WireInstant& v) {
        if (!r.I64(v.unixMicros) || !r.I32(v.utcOffsetSeconds))
            return false;
        if (v.utcOffsetSeconds < -kMaxUtcOffsetSeconds || v.utcOffsetSeconds > kMaxUtcOffsetSeconds)
            return r.Fail("UTC offset out of range");
        return true;
    }
};

// A wall-clock date and time (proleptic Gregorian calendar).
struct CivilTime {
    int64_t year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int micros = 0;
    bool operator==(const CivilTime&) const = default;
};

CivilTime ToCivil(int64_t unixMicros, int32_t utcOffsetSeconds);
int64_t FromCivil(const CivilTime& civil, int32_t utcOffsetSeconds);

// This process's UTC offset at the instant, from its time zone (TZ); 0 when the zone cannot
// say (an instant outside the system's range).
int32_t LocalUtcOffsetSeconds(int64_t unixMicros);

}  // namespace chess::net
