#pragma once
// The queue's matching rule: two players per match, in a region both can reach, with ratings
// whose difference is within a band that widens the longer the older of the two has waited.

#include <cstdint>
#include <utility>
#include <vector>

#include "backend/store/multiplayer_records.h"

namespace chess::backend {

struct PairingSettings {
    int64_t band = 100;       // accepted at once
    int64_t bandGrowth = 10;  // added per second waited
    int64_t bandMax = 1000;
    int64_t maxLatency = 250;  // milliseconds
};

// The accepted rating difference after `waitedSeconds`.
int64_t AcceptedDifference(const PairingSettings& settings, int64_t waitedSeconds);

// Whether the two tickets may meet at `now`.
bool CanPair(const PairingSettings& settings, const TicketRecord& a, const TicketRecord& b,
             int64_t now);

// Pairs among tickets given in rating order: each ticket, lowest rating first, takes the
// nearest-rated later ticket it can meet. Answers index pairs; every ticket is in one at most.
std::vector<std::pair<size_t, size_t>> ChoosePairs(const PairingSettings& settings,
                                                   const std::vector<TicketRecord>& tickets,
                                                   int64_t now);

}  // namespace chess::backend
