#pragma once
// Whether the device has a network at all: the mark of a lost connection on the match screen
// blinks while it has none. The system's answer comes from its network interfaces (one that is
// up and running, not the loopback, with an address); tests give a source they control.

namespace chess {

class NetworkReachabilitySource {
  public:
    virtual ~NetworkReachabilitySource() = default;
    virtual bool IsNetworkReachable() const = 0;
};

// The device's own interfaces, read at each question (a few system calls, no waiting).
class DeviceNetwork final : public NetworkReachabilitySource {
  public:
    bool IsNetworkReachable() const override;
};

}  // namespace chess
