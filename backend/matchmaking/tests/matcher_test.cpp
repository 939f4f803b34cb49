// The queue's matcher run step by step on the test's clock, with a stand-in allocator: a
// failing allocation returns the pair to the queue, at most the pool's threads wait for
// servers at once, and the rating band widens with the clock, not with the time the test takes.
#include "backend/matchmaking/matcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "backend/store/store.h"
#include "backend/store/tests/test_database.h"
#include "backend/store/tests/test_tickets.h"

namespace chess::backend {
namespace {

constexpr auto kLimit = std::chrono::seconds(60);  // ends a broken test; never reached

// Gives a server to each session, or throws, or holds every caller until it is opened.
class StandInAllocator : public ServerAllocator {
  public:
    AllocationResult Allocate(const std::string& sessionId, const std::string&,
                              const std::vector<std::string>&) override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        most_ = std::max(most_, waiting_);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --waiting_;
        if (fails_)
            throw std::runtime_error("no host answers");
        AllocationResult result;
        result.server.serverId = "server-" + sessionId;
        result.server.address = "127.0.0.1";
        result.server.port = 7800;
        result.server.region = "EastUs";
        return result;
    }
    void Release(const std::string& serverId) override {
        std::lock_guard lock(mutex_);
        released_.push_back(serverId);
    }

    void SetFails(bool fails) {
        std::lock_guard lock(mutex_);
        fails_ = fails;
    }
    void SetOpen(bool open) {
        std::lock_guard lock(mutex_);
        open_ = open;
        changed_.notify_all();
    }
    bool AwaitWaiting(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kLimit, [&] { return waiting_ == count; });
    }
    int Most() {
        std::lock_guard lock(mutex_);
        return most_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    bool fails_ = false;
    int waiting_ = 0;
    int most_ = 0;
    std::vector<std::string> released_;
};

class MatcherTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { store_ = OpenStore(database_.Url(), 4); }

    std::unique_ptr<Matcher> NewMatcher(int threads = 8) {
        MatcherSettings settings;
        settings.allocationThreads = threads;
        return std::make_unique<Matcher>(settings, *store_, allocator_,
                                         [this] { return now_.load(); });
    }

    std::string Ticket(int64_t rate) {
        const TicketRecord ticket = test::WaitingTicket(rate, now_, now_ + 600);
        store_->CreateTicket(ticket);
        return ticket.ticketId;
    }

    TicketState StateOf(const std::string& ticketId) { return store_->FindTicket(ticketId)->state; }

    std::atomic<int64_t> now_{1'700'000'000};
    test::TestDatabase database_{GetParam(), "chess-matcher-", "store.sqlite"};
    std::unique_ptr<Store> store_;
    StandInAllocator allocator_;
};

TEST_P(MatcherTest, AFailedAllocationReturnsThePairToTheQueue) {
    const auto matcher = NewMatcher();
    const std::string a = Ticket(1000);
    const std::string b = Ticket(1010);
    allocator_.SetFails(true);
    EXPECT_EQ(matcher->RunStep(), 1u);
    ASSERT_TRUE(matcher->AwaitSteps(1, kLimit));
    EXPECT_EQ(StateOf(a), TicketState::Waiting);
    EXPECT_EQ(StateOf(b), TicketState::Waiting);

    // Released, not stuck: the next step pairs them again, and this time they meet.
    allocator_.SetFails(false);
    EXPECT_EQ(matcher->RunStep(), 1u);
    ASSERT_TRUE(matcher->AwaitSteps(2, kLimit));
    EXPECT_EQ(StateOf(a), TicketState::Matched);
    EXPECT_EQ(StateOf(b), TicketState::Matched);
    EXPECT_EQ(store_->FindTicket(a)->matchId, store_->FindTicket(b)->matchId);
}

TEST_P(MatcherTest, AtMostThePoolsThreadsWaitForServersAtOnce) {
    const auto matcher = NewMatcher(2);
    std::vector<std::string> tickets;
    for (int i = 0; i < 8; ++i)
        tickets.push_back(Ticket(1000 + i));
    allocator_.SetOpen(false);
    EXPECT_EQ(matcher->RunStep(), 2u);
    ASSERT_TRUE(allocator_.AwaitWaiting(2));
    // Both threads are busy: a step reserves nothing, so no pair waits without a thread.
    EXPECT_EQ(matcher->RunStep(), 0u);
    int waiting = 0;
    for (const std::string& ticket : tickets)
        waiting += StateOf(ticket) == TicketState::Waiting;
    EXPECT_EQ(waiting, 4);

    allocator_.SetOpen(true);
    ASSERT_TRUE(matcher->AwaitSteps(2, kLimit));
    EXPECT_EQ(matcher->RunStep(), 2u);
    ASSERT_TRUE(matcher->AwaitSteps(3, kLimit));
    for (const std::string& ticket : tickets)
        EXPECT_EQ(StateOf(ticket), TicketState::Matched);
    EXPECT_EQ(allocator_.Most(), 2);
}

TEST_P(MatcherTest, TheBandWidensWithTheInjectedClock) {
    const auto matcher = NewMatcher();
    const std::string low = Ticket(1000);
    const std::string high = Ticket(1500);
    EXPECT_EQ(matcher->RunStep(), 0u);
    now_ += 39;  // 100 + 39 * 10 = 490: still too far apart
    EXPECT_EQ(matcher->RunStep(), 0u);
    now_ += 1;
    EXPECT_EQ(matcher->RunStep(), 1u);
    ASSERT_TRUE(matcher->AwaitSteps(3, kLimit));
    EXPECT_EQ(StateOf(low), TicketState::Matched);
    EXPECT_EQ(StateOf(high), TicketState::Matched);
    EXPECT_EQ(matcher->StepCount(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Stores, MatcherTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace chess::backend
