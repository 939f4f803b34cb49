// Tests that run ENet peers beside manual clocks: the clocks follow real time, as ENet's own
// timers do.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace chess::testing {

// Calls `step` with the seconds since the last call, about once a millisecond, until `done`
// holds (true) or a generous bound passes (false).
inline bool PumpInRealTime(const std::function<bool()>& done,
                           const std::function<void(double)>& step) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + std::chrono::seconds(60);
    auto last = Steady::now();
    while (!done()) {
        if (Steady::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = Steady::now();
        step(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    return true;
}

}  // namespace chess::testing
