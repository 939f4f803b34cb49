#pragma once
// Helpers for the network tests: pumping several layers of one test on its own thread until a
// condition holds (or a generous bound passes, so a broken test ends by itself).

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

#include "platform/net/network_layer.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess::net::testing {

inline NetSettings QuickSettings() {
    NetSettings s;
    s.pingIntervalMs = 100;
    s.timeoutMinimumMs = 300;
    s.timeoutMaximumMs = 600;
    return s;
}

inline bool PumpUntil(std::initializer_list<NetworkLayer*> layers,
                      const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        for (NetworkLayer* layer : layers)
            layer->Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One process's worth of network: a scheduler on a manual clock and a layer.
struct Node {
    ManualClock clock;
    Scheduler scheduler{clock};
    NetworkLayer net;
    explicit Node(NetSettings settings = QuickSettings()) : net(scheduler, settings) {}
};

}  // namespace chess::net::testing
