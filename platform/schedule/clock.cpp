/*
 * Reads the steady clock in fractional seconds, which wall-clock changes do not move.
 */
#include "platform/schedule/clock.h"

#include <chrono>

namespace chess {

double RealClock::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace chess
