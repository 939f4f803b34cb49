/*
 * Runs the retry loop: Begin schedules the first attempt, and a refused start or a later client
 * stop schedules the next, until Done or the deadline ends it.
 */
#include "platform/net/client_reconnect.h"

#include "platform/log/log.h"

namespace chess::net {

ClientReconnect::ClientReconnect(Scheduler& scheduler, NetworkLayer& network)
    : scheduler_(scheduler), network_(network) {
    stopped_ = network_.clientStopped.Subscribe([this] { AfterStop(); });
}

void ClientReconnect::Begin(std::string address, uint16_t port, double seconds) {
    address_ = std::move(address);
    port_ = port;
    trying_ = true;
    attempts_ = 0;
    deadline_ = scheduler_.Now() + seconds;
    log::Debug("Reconnecting to " + address_ + ":" + std::to_string(port_));
    // Not from inside the stop that began it: the layer finishes its own stop first.
    retry_.Stop();
    retry_ = scheduler_.AtEndOfFrame([this] { Attempt(); });
}

void ClientReconnect::Done() {
    if (!trying_)
        return;
    trying_ = false;
    retry_.Stop();
    log::Debug("Reconnected after " + std::to_string(attempts_) + " attempts");
}

void ClientReconnect::Attempt() {
    // Schedules nothing here: if the connection under way stops, AfterStop takes up the loop
    // again.
    if (!trying_ || network_.IsClient() || network_.IsClientConnecting())
        return;
    // The deadline is tested only when an attempt is due. With 2 seconds from time 10, an attempt
    // due at 12 or later gives up.
    if (scheduler_.Now() >= deadline_) {
        // Cleared before the signal, so a handler sees IsTrying() as false and may call Begin
        // again.
        trying_ = false;
        log::Debug("Reconnecting given up");
        gaveUp.Raise();
        return;
    }
    ++attempts_;
    if (!network_.StartClient(address_, port_)) {
        retry_.Stop();
        retry_ = scheduler_.After(kRetrySeconds, [this] { Attempt(); });
    }
}

void ClientReconnect::AfterStop() {
    // The stop that made the program begin is not a failed attempt.
    if (trying_ && attempts_ > 0) {
        retry_.Stop();
        retry_ = scheduler_.After(kRetrySeconds, [this] { Attempt(); });
    }
}

}  // namespace chess::net
