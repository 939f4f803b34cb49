// The worker at a program's end: Finish waits for what was queued, and gives up on a server
// that does not answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/backend/http_worker.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

// Answers after a short pause, or never (until aborted) when `hang` is set.
class PausingTransport final : public HttpTransport {
  public:
    explicit PausingTransport(std::atomic<int>& answered, bool hang = false)
        : answered_(answered), hang_(hang) {}

    HttpAnswer Perform(const HttpRequest&, long, const std::atomic<bool>& abort) override {
        while (hang_ && !abort)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!hang_)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++answered_;
        return {200, "{}", ""};
    }

  private:
    std::atomic<int>& answered_;
    bool hang_;
};

TEST(HttpWorkerTest, FinishWaitsForEveryQueuedRequestAndGivesUpOnAServerThatDoesNotAnswer) {
    ManualClock clock;
    Scheduler scheduler(clock);
    std::atomic<int> answered{0};
    {
        HttpWorker worker(scheduler, 5, std::make_unique<PausingTransport>(answered));
        for (int i = 0; i < 5; ++i)
            worker.Send({"POST", "http://127.0.0.1:1/v1/x", {}, ""}, [](const HttpAnswer&) {});
        EXPECT_TRUE(worker.Finish(std::chrono::seconds(30)));
        EXPECT_EQ(answered, 5);
        EXPECT_TRUE(worker.Finish(std::chrono::milliseconds(0)));  // nothing out any more
    }
    answered = 0;
    HttpWorker hanging(scheduler, 5, std::make_unique<PausingTransport>(answered, true));
    hanging.Send({"POST", "http://127.0.0.1:1/v1/x", {}, ""}, [](const HttpAnswer&) {});
    EXPECT_FALSE(hanging.Finish(std::chrono::milliseconds(50)));
    EXPECT_EQ(answered, 0);
}

}  // namespace
}  // namespace chess
