/*
 * Decides which waiting tickets can share a match, from ratings, waiting time and region latency.
 * ChoosePairs walks the tickets and asks CanPair about each candidate, which compares the rating
 * gap with AcceptedDifference and looks for a shared region. Time comes in as an argument and
 * nothing is stored, so equal input gives equal pairs.
 */
#include "backend/matchmaking/pairing.h"

#include <algorithm>

namespace chess::backend {

// With the default settings, 40 seconds give 100 + 10 * 40 = 500, and 90 seconds reach the maximum
// of 1000. A negative wait counts as none.
int64_t AcceptedDifference(const PairingSettings& settings, int64_t waitedSeconds) {
    const int64_t waited = std::max<int64_t>(0, waitedSeconds);
    return std::min(settings.bandMax, settings.band + settings.bandGrowth * waited);
}

namespace {

// A ticket without latencies shares no region and so is never paired.
bool ShareRegion(const PairingSettings& settings, const TicketRecord& a, const TicketRecord& b) {
    for (const RegionLatency& x : a.latencies) {
        if (x.latency > settings.maxLatency)
            continue;
        for (const RegionLatency& y : b.latencies) {
            if (y.region == x.region && y.latency <= settings.maxLatency)
                return true;
        }
    }
    return false;
}

}  // namespace

bool CanPair(const PairingSettings& settings, const TicketRecord& a, const TicketRecord& b,
             int64_t now) {
    if (a.entityId == b.entityId)
        return false;
    // Tickets created at 0 and 29 have waited 30 seconds at time 30, which accepts a difference of
    // 400.
    const int64_t waited = now - std::min(a.createdAt, b.createdAt);
    const int64_t difference = a.rate > b.rate ? a.rate - b.rate : b.rate - a.rate;
    return difference <= AcceptedDifference(settings, waited) && ShareRegion(settings, a, b);
}

std::vector<std::pair<size_t, size_t>> ChoosePairs(const PairingSettings& settings,
                                                   const std::vector<TicketRecord>& tickets,
                                                   int64_t now) {
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<bool> taken(tickets.size(), false);
    for (size_t i = 0; i < tickets.size(); ++i) {
        if (taken[i])
            continue;
        for (size_t j = i + 1; j < tickets.size(); ++j) {
            // Rating order: once the difference is beyond any band, no later ticket fits.
            if (tickets[j].rate - tickets[i].rate > settings.bandMax)
                break;
            // As ratings ascend, the first ticket that fits is also the nearest.
            if (!taken[j] && CanPair(settings, tickets[i], tickets[j], now)) {
                taken[i] = taken[j] = true;
                pairs.emplace_back(i, j);
                break;
            }
        }
    }
    return pairs;
}

}  // namespace chess::backend
