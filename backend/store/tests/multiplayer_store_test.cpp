// The multiplayer store's guarantees on both databases: pairing steps racing from many
// connections (as from many backend processes) never put a ticket into two pairs, a ticket
// cancelled after its pairing keeps the match from completing, two servers of one address
// never share a port, and a server past its match's end leaves its members' share.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "backend/accounts/crypto.h"
#include "backend/store/store.h"
#include "backend/store/tests/test_database.h"
#include "backend/store/tests/test_tickets.h"

namespace chess::backend {
namespace {

// Each test runs against sqlite and postgresql on a fresh fixture. The helpers build ticket and
// server records in memory, and a test then drives them through the store in the order the service
// would: tickets are reserved in pairs, then completed or released; servers are inserted, marked
// ready, then ended or deleted. The checks read the state back through the same store interface,
// so they hold for either database.
class MultiplayerStoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { store_ = OpenStore(database_.Url(), 8); }

    // Tickets differ in rate but share the times 1000 and 2000; the tests pair at 1500, between
    // the two.
    TicketRecord Ticket(int64_t rate) { return test::WaitingTicket(rate, 1000, 2000); }

    // A starting server of session "session-1" on 127.0.0.1:7800.
    static ServerRecord Server() {
        ServerRecord server;
        // A new id per call. A copy of the record keeps the id, so a test that wants a clash on
        // the port or session alone must replace it.
        server.serverId = NewToken();
        server.buildId = "default";
        server.sessionId = "session-1";
        server.address = "127.0.0.1";
        server.port = 7800;
        server.region = "EastUs";
        return server;
    }

    // Pairs neighbours in the order given.
    static std::vector<std::pair<size_t, size_t>> Neighbours(const std::vector<TicketRecord>& t) {
        std::vector<std::pair<size_t, size_t>> pairs;
        // Comparing i + 1 with the size leaves an odd last ticket out and is also right for an
        // empty list: five tickets give (0,1) and (2,3), and index 4 stays unpaired.
        for (size_t i = 0; i + 1 < t.size(); i += 2)
            pairs.emplace_back(i, i + 1);
        return pairs;
    }

    // Declared before store_, so it is destroyed after it: the store closes before its database
    // goes.
    test::TestDatabase database_{GetParam(), "chess-mp-store-", "store.sqlite"};
    std::unique_ptr<Store> store_;
};

TEST_P(MultiplayerStoreTest, RacingPairingStepsPutEachTicketInOnePair) {
    constexpr int kTickets = 60;
    for (int i = 0; i < kTickets; ++i)
        store_->CreateTicket(Ticket(1000 + i));
    // Another store on the same database stands for a second backend process.
    auto other = OpenStore(database_.Url(), 8);
    std::mutex mutex;
    std::vector<std::string> paired;
    // Atomic because the callback that names matches runs on eight threads, and two pairs must not
    // get one match id.
    std::atomic<int> counter{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Odd threads use the second store and even ones the first, four each, so steps race both
        // within a store and between stores.
        Store& store = t % 2 ? *other : *store_;
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                const auto pairs = store.ReservePairs("DefaultQueue", 1500, 0, Neighbours, [&] {
                    return "match-" + std::to_string(counter++);
                });
                // Taken only after ReservePairs has returned: it guards the shared list without
                // putting the database steps in a queue, which would end the race under test.
                std::lock_guard lock(mutex);
                for (const auto& [a, b] : pairs) {
                    paired.push_back(a.ticketId);
                    paired.push_back(b.ticketId);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const std::set<std::string> unique(paired.begin(), paired.end());
    // A ticket reserved twice would be listed twice but counted once in the set. The next check
    // adds that none was left out: 60 ids, or 30 pairs.
    EXPECT_EQ(unique.size(), paired.size());
    EXPECT_EQ(paired.size(), static_cast<size_t>(kTickets));
}

TEST_P(MultiplayerStoreTest, ACancelledTicketKeepsItsMatchFromCompleting) {
    const TicketRecord a = Ticket(1000);
    const TicketRecord b = Ticket(1010);
    store_->CreateTicket(a);
    store_->CreateTicket(b);
    const auto pairs =
        store_->ReservePairs("DefaultQueue", 1500, 0, Neighbours, [] { return std::string("m1"); });
    ASSERT_EQ(pairs.size(), 1u);
    // The ticket is already reserved for m1 at this point, and cancelling still counts it.
    EXPECT_EQ(store_->CancelTickets("DefaultQueue", a.entityId), 1);
    MatchRecord match;
    match.matchId = "m1";
    match.queueName = "DefaultQueue";
    match.members = {{a.entityId, a.accountId, a.ticketId, 1000},
                     {b.entityId, b.accountId, b.ticketId, 1010}};
    match.serverId = "s";
    match.address = "127.0.0.1";
    match.port = 7800;
    EXPECT_FALSE(store_->CompleteMatch(match, 1501));
    // Releasing by match id returns b to waiting but must not revive a, which its owner cancelled.
    store_->ReleasePair("m1");
    EXPECT_EQ(store_->FindTicket(b.ticketId)->state, TicketState::Waiting);
    EXPECT_EQ(store_->FindTicket(a.ticketId)->state, TicketState::Canceled);
    EXPECT_FALSE(store_->FindMatch("m1"));
}

TEST_P(MultiplayerStoreTest, ServersOfOneAddressNeverSharePortOrSession) {
    const ServerRecord server = Server();
    ASSERT_TRUE(store_->InsertServer(server));
    ServerRecord samePort = server;
    samePort.serverId = NewToken();
    samePort.sessionId = "session-2";
    EXPECT_FALSE(store_->InsertServer(samePort));
    ServerRecord sameSession = samePort;
    // With the port moved to 7801, the session is the one thing left to clash with the first
    // server.
    sameSession.port = 7801;
    sameSession.sessionId = "session-1";
    EXPECT_FALSE(store_->InsertServer(sameSession));
    ServerRecord otherHost = samePort;
    // samePort is inserted under its own id at the end, so this record needs another.
    otherHost.serverId = NewToken();
    otherHost.address = "10.0.0.2";
    otherHost.sessionId = "session-3";
    EXPECT_TRUE(store_->InsertServer(otherHost));
    EXPECT_TRUE(store_->MarkServerReady(server.serverId));
    EXPECT_FALSE(store_->MarkServerReady(server.serverId));
    EXPECT_EQ(store_->FindServer(server.serverId)->state, ServerState::Active);
    store_->DeleteServer(server.serverId);
    // Deleting the first server frees its port: the record refused above now goes in unchanged.
    EXPECT_TRUE(store_->InsertServer(samePort));
}

// A member's share of servers counts the starting and running matches, never the ended ones.
TEST_P(MultiplayerStoreTest, AServerPastItsMatchsEndLeavesItsMembersShare) {
    const std::string account = "00000000000000A1";
    const ServerRecord server = Server();
    ASSERT_TRUE(store_->InsertServer(server));
    // Membership hangs on the session id, not the server id; the count reaches the server because
    // Server() uses "session-1" too.
    store_->AddSessionMember("session-1", account, 0);
    EXPECT_EQ(store_->CountServersOfMember(account), 1);
    EXPECT_FALSE(store_->MarkServerEnded(server.serverId));  // still starting: no match to end
    ASSERT_TRUE(store_->MarkServerReady(server.serverId));
    EXPECT_EQ(store_->CountServersOfMember(account), 1);
    EXPECT_TRUE(store_->MarkServerEnded(server.serverId));
    EXPECT_FALSE(store_->MarkServerEnded(server.serverId));
    EXPECT_EQ(store_->FindServer(server.serverId)->state, ServerState::Ended);
    EXPECT_EQ(store_->CountServersOfMember(account), 0);
    // An ended server keeps its row and is counted under its state; it leaves the member's share
    // without being deleted.
    EXPECT_EQ(store_->CountServersByState()["ended"], 1);
}

// The parameter picks the database and also ends the test's name, so a new value may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, MultiplayerStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace chess::backend
