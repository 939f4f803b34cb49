/*
 * Draws numbers from the one engine a Random holds, takes seeds from the clocks and builds UUID
 * text from two 64-bit draws. Each draw moves the engine on, so the order of calls decides what a
 * seed yields.
 */
#include "platform/random/random.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace chess {

int Random::Range(int low, int highExclusive) {
    if (highExclusive <= low)
        return low;
    // The distribution includes both ends, hence the - 1: Range(3, 7) gives 3 to 6.
    std::uniform_int_distribution<int> dist(low, highExclusive - 1);
    return dist(engine_);
}

double Random::Uniform01() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(engine_);
}

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint64_t TickSeed16() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // A tick is 100 ns, so an offset of UTC+1 adds 3600 * 10,000,000 ticks.
    const int64_t ticks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100 +
                          static_cast<int64_t>(local.tm_gmtoff) * 10'000'000;
    return static_cast<uint64_t>(ticks) & 0xFFFF;
}

std::string NewUuid(Random& random) {
    uint64_t hi = random.Next64();
    uint64_t lo = random.Next64();
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    // Sets the top two bits to 10, so the fourth group starts with 8, 9, a or b.
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return text;
}

}  // namespace chess
