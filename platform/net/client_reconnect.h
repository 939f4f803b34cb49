#pragma once
// Brings a client's lost connection back: once begun, it connects again to the same server,
// and after each attempt that fails (nobody answers, or the connection goes again before the
// program calls Done) it waits a moment and tries once more, until its time is up. A phone
// that loses its network for a few seconds thus finds its match server again by itself.
// Everything runs on the main thread through the scheduler; nothing is sent here: what the
// new connection says first is the program's business.

#include <cstdint>
#include <string>

#include "platform/net/network_layer.h"
#include "platform/net/signal.h"
#include "platform/schedule/scheduler.h"

namespace chess::net {

class ClientReconnect {
  public:
    // The pause between two attempts.
    static constexpr double kRetrySeconds = 0.5;
    // How much longer than the server keeps a seat a client tries to come back to it: the
    // server may notice the loss a few seconds later than the client does.
    static constexpr double kGraceMarginSeconds = 5;

    ClientReconnect(Scheduler& scheduler, NetworkLayer& network);
    ~ClientReconnect() { retry_.Stop(); }
    ClientReconnect(const ClientReconnect&) = delete;
    ClientReconnect& operator=(const ClientReconnect&) = delete;

    // Starts trying to reach address:port again for at most `seconds`.
    void Begin(std::string address, uint16_t port, double seconds);
    // The connection is back for good (the program's own check passed): stop trying.
    void Done();
    bool IsTrying() const { return trying_; }
    // Attempts made since the last Begin.
    int Attempts() const { return attempts_; }

    // Raised once when the time is up without the connection coming back.
    Signal<> gaveUp;

  private:
    void Attempt();
    void AfterStop();

    Scheduler& scheduler_;
    NetworkLayer& network_;
    std::string address_;
    uint16_t port_ = 0;
    bool trying_ = false;
    int attempts_ = 0;
    double deadline_ = 0;
    RoutineHandle retry_;
    Subscription stopped_;
};

}  // namespace chess::net
