#pragma once
// The main loop of a headless program: network traffic and the scheduler's routines on this
// thread, sleeping in between until traffic arrives or the next routine is due.

#include <functional>

namespace chess {
class Scheduler;
}

namespace chess::net {

class NetworkLayer;

void RunMainLoop(Scheduler& scheduler, NetworkLayer& network,
                 const std::function<bool()>& keepRunning);

}  // namespace chess::net
