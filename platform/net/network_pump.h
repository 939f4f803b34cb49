#pragma once
// Services a NetworkLayer for a program whose main loop sleeps on something else (the app's
// window events): a watcher thread waits on the layer's sockets and posts a service to the
// main thread when traffic arrives; in-process messages are serviced at the next frame; and a
// slow routine keeps ENet's own timers (pings, resends, timeouts) going. Nothing polls the
// network every frame, so an idle match costs no CPU.
//
// The watcher only waits (poll); every ENet call stays on the main thread. After it reports
// traffic it waits until the main thread has serviced the layer before it looks again, so one
// packet is reported once.
//
// Usage:
//   NetworkPump pump(scheduler, network);   // lives as long as the layer is in use

#include <memory>
#include <thread>

#include "platform/schedule/scheduler.h"

namespace chess::net {

class NetworkLayer;

class NetworkPump {
  public:
    NetworkPump(Scheduler& scheduler, NetworkLayer& network);
    ~NetworkPump();
    NetworkPump(const NetworkPump&) = delete;
    NetworkPump& operator=(const NetworkPump&) = delete;

    // How many times the layer was serviced (tests count the work an idle layer costs).
    long ServiceCount() const { return services_; }

  private:
    struct Shared;
    void ServiceNow();
    void PostService();

    Scheduler& scheduler_;
    NetworkLayer& network_;
    std::shared_ptr<Shared> shared_;
    std::thread watcher_;
    RoutineHandle timers_;
    bool servicePosted_ = false;
    long services_ = 0;
};

}  // namespace chess::net
