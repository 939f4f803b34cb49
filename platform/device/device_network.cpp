/*
 * Decides from the system's list of network interfaces alone whether the device has a connection,
 * without sending anything. One interface that is up, running, not loopback and has an IP address
 * is enough.
 */
#include "platform/device/device_network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/log/log.h"

namespace chess {

bool DeviceNetwork::IsNetworkReachable() const {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        log::Debug("Network interfaces not readable");
        return true;  // unknown is not shown as lost
    }
    bool reachable = false;
    for (const ifaddrs* i = interfaces; i != nullptr && !reachable; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        const bool usable =
            (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
        // ifa_addr can be null, and an interface is listed once per address family, so entries
        // without an IP address are passed over.
        const bool hasAddress = i->ifa_addr != nullptr && (i->ifa_addr->sa_family == AF_INET ||
                                                           i->ifa_addr->sa_family == AF_INET6);
        reachable = usable && hasAddress;
    }
    ::freeifaddrs(interfaces);
    return reachable;
}

}  // namespace chess
