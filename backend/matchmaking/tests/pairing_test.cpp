// The queue's rule: the band widens with the older ticket's wait up to its maximum, players
// need a region both reach, nobody meets itself, and each ticket takes its nearest partner.
#include "backend/matchmaking/pairing.h"

#include <gtest/gtest.h>

namespace chess::backend {
namespace {

TicketRecord Ticket(const std::string& entity, int64_t rate, int64_t createdAt,
                    std::vector<RegionLatency> latencies = {{"EastUs", 100}}) {
    TicketRecord ticket;
    ticket.entityId = entity;
    ticket.rate = rate;
    ticket.createdAt = createdAt;
    ticket.latencies = std::move(latencies);
    return ticket;
}

TEST(PairingTest, BandWidensWithTheWaitUpToItsMaximum) {
    const PairingSettings settings{100, 10, 1000, 250};
    struct Case {
        int64_t waited;
        int64_t accepted;
    };
    for (const Case& c :
         std::vector<Case>{{-5, 100}, {0, 100}, {1, 110}, {40, 500}, {90, 1000}, {1000, 1000}}) {
        EXPECT_EQ(AcceptedDifference(settings, c.waited), c.accepted) << c.waited;
    }
}

TEST(PairingTest, WhoMayMeet) {
    const PairingSettings settings{100, 10, 1000, 250};
    struct Case {
        const char* what;
        TicketRecord a;
        TicketRecord b;
        int64_t now;
        bool meet;
    };
    const std::vector<Case> cases = {
        {"close ratings at once", Ticket("A", 1000, 0), Ticket("B", 1100, 0), 0, true},
        {"just too far at once", Ticket("A", 1000, 0), Ticket("B", 1101, 0), 0, false},
        {"the older ticket's wait counts", Ticket("A", 1000, 0), Ticket("B", 1400, 29), 30, true},
        {"one entity never meets itself", Ticket("A", 1000, 0), Ticket("A", 1000, 0), 0, false},
        {"no common region", Ticket("A", 1000, 0, {{"EastUs", 100}}),
         Ticket("B", 1000, 0, {{"WestEurope", 100}}), 0, false},
        {"common region too slow for one", Ticket("A", 1000, 0, {{"EastUs", 300}}),
         Ticket("B", 1000, 0, {{"EastUs", 100}}), 0, false},
        {"a second region both reach", Ticket("A", 1000, 0, {{"EastUs", 300}, {"WestUs", 90}}),
         Ticket("B", 1000, 0, {{"WestUs", 200}}), 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanPair(settings, c.a, c.b, c.now), c.meet) << c.what;
}

TEST(PairingTest, EachTicketTakesItsNearestPartnerOnce) {
    const PairingSettings settings{100, 10, 1000, 250};
    // Rating order, as the store hands them over.
    const std::vector<TicketRecord> tickets = {
        Ticket("A", 1000, 0), Ticket("B", 1050, 0), Ticket("C", 1080, 0),
        Ticket("D", 1500, 0), Ticket("E", 2500, 0), Ticket("F", 2550, 0),
    };
    const auto pairs = ChoosePairs(settings, tickets, 0);
    const std::vector<std::pair<size_t, size_t>> expected = {{0, 1}, {4, 5}};
    EXPECT_EQ(pairs, expected);
    // After a long wait the band reaches C and D as well.
    const auto later = ChoosePairs(settings, tickets, 60);
    const std::vector<std::pair<size_t, size_t>> widened = {{0, 1}, {2, 3}, {4, 5}};
    EXPECT_EQ(later, widened);
}

}  // namespace
}  // namespace chess::backend
