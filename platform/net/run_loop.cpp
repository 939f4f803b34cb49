#include "platform/net/run_loop.h"

#include "platform/net/network_layer.h"
#include "platform/schedule/scheduler.h"

namespace chess::net {

void RunMainLoop(Scheduler& scheduler, NetworkLayer& network,
                 const std::function<bool()>& keepRunning) {
    // With nothing scheduled the loop still wakes now and then, for ENet's own timers.
    constexpr double kIdleWaitSeconds = 1.0;
    while (keepRunning()) {
        network.Service();
        scheduler.RunFrame();
        network.WaitForTraffic(scheduler.SecondsUntilNextDue().value_or(kIdleWaitSeconds));
    }
}

}  // namespace chess::net
