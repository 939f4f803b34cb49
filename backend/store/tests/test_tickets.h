#pragma once
// A waiting ticket of the default queue for a new player in region "EastUs" (latency 100).

#include <cstdint>

#include "backend/accounts/crypto.h"
#include "backend/store/multiplayer_records.h"

namespace chess::test {

inline backend::TicketRecord WaitingTicket(int64_t rate, int64_t createdAt, int64_t giveUpAt) {
    backend::TicketRecord ticket;
    ticket.ticketId = backend::NewToken().substr(0, 36);
    ticket.queueName = "DefaultQueue";
    ticket.entityId = backend::NewId();
    ticket.accountId = backend::NewId();
    ticket.rate = rate;
    ticket.latencies = {{"EastUs", 100}};
    ticket.createdAt = createdAt;
    ticket.giveUpAt = giveUpAt;
    return ticket;
}

}  // namespace chess::test
