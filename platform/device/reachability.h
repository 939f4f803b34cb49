#pragma once
// Network reachability: whether the backend's host answers, checked on a short-lived worker
// thread (a TCP connection to host:port, closed at once) so the main thread never waits. The
// reading is handed back through Scheduler::Post and stored; IsReachable() answers the last
// reading at once, as the connection watches read it every few seconds.
//
// Usage:
//   Reachability reachability(scheduler, settings.backendHost, settings.backendPort);
//   reachability.Check();                               // start a reading now
//   scheduler.Every(3, [&] {
//       if (!reachability.IsReachable()) ShowNoConnection();
//       reachability.Check();                           // refresh for the next look
//   });
//   reachability.Check([](bool reachable) { ... });     // or be told when the reading is in

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace chess {

class Scheduler;

class Reachability {
  public:
    // timeoutSeconds bounds one reading; a host that has not answered by then is unreachable.
    // The scheduler must outlive this object (workers still running then post nothing).
    Reachability(Scheduler& scheduler, std::string host, uint16_t port,
                 double timeoutSeconds = 2.0);
    // Readings still in flight are dropped: their answers are never run.
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Starts a reading unless one is already in flight; `done` (optional) runs on the main
    // thread with the result of the reading in flight or the new one.
    void Check(std::function<void(bool reachable)> done = {});

    // The last finished reading; true before the first one (an unknown network is not shown
    // as lost).
    bool IsReachable() const { return reachable_; }
    bool IsChecking() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::string host_;
    uint16_t port_;
    double timeoutSeconds_;
    bool reachable_ = true;
};

// One blocking reading (the worker's step): true when a TCP connection to host:port is made
// within timeoutSeconds.
bool HostAnswers(const std::string& host, uint16_t port, double timeoutSeconds);

}  // namespace chess
