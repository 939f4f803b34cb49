#include "platform/device/reachability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess {
namespace {

// A loopback TCP socket on a free port; listening or merely bound (a closed port).
class LoopbackPort {
  public:
    explicit LoopbackPort(bool listen) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        const int listened = listen ? ::listen(fd_, 8) : 0;
        EXPECT_EQ(listened, 0);
    }
    ~LoopbackPort() { ::close(fd_); }
    uint16_t Port() const { return port_; }

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Runs frames until the reading is in; the bound only ends a broken test instead of hanging.
bool RunUntil(Scheduler& scheduler, const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
        scheduler.RunFrame();
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Waits for a worker to post to the scheduler; the bound only ends a broken test.
bool WaitUntilPosted(const Scheduler& scheduler) {
    for (int i = 0; i < 5000 && scheduler.Idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !scheduler.Idle();
}

TEST(ReachabilityTest, AListeningHostAnswersAndAClosedPortDoesNot) {
    LoopbackPort open(true);
    LoopbackPort closed(false);
    EXPECT_TRUE(HostAnswers("127.0.0.1", open.Port(), 2.0));
    EXPECT_TRUE(HostAnswers("localhost", open.Port(), 2.0));
    EXPECT_FALSE(HostAnswers("127.0.0.1", closed.Port(), 2.0));
    EXPECT_FALSE(HostAnswers("no-such-host.invalid", open.Port(), 2.0));
}

TEST(ReachabilityTest, ReadingsArriveOnTheMainThreadThroughTheScheduler) {
    struct Case {
        bool listening;
        bool expected;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.listening);
        LoopbackPort port(c.listening);
        ManualClock clock;
        Scheduler scheduler(clock);
        Reachability reachability(scheduler, "127.0.0.1", port.Port());
        EXPECT_TRUE(reachability.IsReachable());  // unknown counts as reachable
        std::optional<bool> first;
        std::optional<bool> second;
        const auto mainThread = std::this_thread::get_id();
        reachability.Check([&](bool reachable) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            first = reachable;
        });
        reachability.Check([&](bool reachable) { second = reachable; });  // joins the reading
        EXPECT_TRUE(reachability.IsChecking());
        ASSERT_TRUE(RunUntil(scheduler, [&] { return first && second; }));
        EXPECT_EQ(*first, c.expected);
        EXPECT_EQ(*second, c.expected);
        EXPECT_EQ(reachability.IsReachable(), c.expected);
        EXPECT_FALSE(reachability.IsChecking());
    }
}

TEST(ReachabilityTest, AReadingFinishingAfterItsOwnerIsGoneIsDropped) {
    LoopbackPort port(true);
    ManualClock clock;
    Scheduler scheduler(clock);
    bool called = false;
    {
        Reachability reachability(scheduler, "127.0.0.1", port.Port());
        reachability.Check([&](bool) { called = true; });
        // The reading is in (posted, not yet run) when the owner goes.
        ASSERT_TRUE(WaitUntilPosted(scheduler));
    }
    scheduler.RunFrame();
    EXPECT_TRUE(scheduler.Idle());  // the answer ran, and did nothing
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace chess
