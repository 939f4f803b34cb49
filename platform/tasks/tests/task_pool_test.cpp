/*
 * Checks how results of pool work return through the scheduler, and what happens when work fails,
 * is already done, or is still queued at shutdown. The test thread plays the main thread:
 * continuations run only inside the frames it runs itself.
 */
#include "platform/tasks/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>

#include "platform/schedule/clock.h"

namespace chess {
namespace {

// Runs main-thread frames until `done` holds (the workers finish on their own).
template <typename Done>
void RunFramesUntil(Scheduler& scheduler, Done done) {
    while (!done()) {
        scheduler.RunFrame();
        std::this_thread::yield();
    }
}

TEST(TaskPool, ResultsComeBackOnTheMainThread) {
    ManualClock clock;
    Scheduler scheduler(clock);
    TaskPool pool(4);
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> results;
    int answered = 0;
    for (int i = 0; i < 40; ++i) {
        pool.Run([i] {
                int sum = 0;
                for (int k = 0; k <= i * 1000; ++k)
                    sum += k % 7;
                return sum;
            })
            .Then(scheduler, [&](int value) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                // No lock is needed here, because continuations run one at a time inside RunFrame.
                results.push_back(value);
                ++answered;
            });
    }
    RunFramesUntil(scheduler, [&] { return answered == 40; });
    // Only the number is checked, since four workers may finish in a different order than the work
    // was handed over.
    EXPECT_EQ(results.size(), 40u);
}

TEST(TaskPool, ThenAfterTheWorkIsDoneStillAnswers) {
    ManualClock clock;
    Scheduler scheduler(clock);
    TaskPool pool(1);
    Task<std::string> task = pool.Run([] { return std::string("done"); });
    // Waiting first makes sure the work has finished, so Then posts the stored value itself
    // instead of leaving a continuation for the worker.
    EXPECT_EQ(task.Wait(), std::optional<std::string>("done"));
    EXPECT_TRUE(task.IsDone());
    std::string got;
    task.Then(scheduler, [&](std::string value) { got = value; });
    EXPECT_EQ(got, "");  // only on the next frame
    scheduler.RunFrame();
    EXPECT_EQ(got, "done");
}

TEST(TaskPool, FailedWorkIsLoggedAndNeverAnswers) {
    log::LogCapture capture;
    ManualClock clock;
    Scheduler scheduler(clock);
    TaskPool pool(2);
    bool answered = false;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which Run rejects.
    Task<int> task = pool.Run([]() -> int { throw std::runtime_error("no board"); });
    task.Then(scheduler, [&](int) { answered = true; });
    // The failure is logged before the task is marked finished, so once Wait returns the log line
    // can be checked.
    EXPECT_EQ(task.Wait(), std::nullopt);
    scheduler.RunFrame();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(capture.Contains("Task failed: no board"));
}

TEST(TaskPool, ShutdownFinishesTheWorkHandedOver) {
    std::atomic<int> finished{0};
    std::vector<Task<int>> tasks;
    {
        TaskPool pool(2);
        for (int i = 0; i < 20; ++i)
            tasks.push_back(pool.Run([&finished, i] {
                ++finished;
                return i;
            }));
    }
    // Leaving the scope joined the workers, so all 20 jobs have run. The tasks can still be read
    // because each shares ownership of its state.
    EXPECT_EQ(finished.load(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(tasks[static_cast<size_t>(i)].Wait(), std::optional<int>(i));
}

}  // namespace
}  // namespace chess
