/*
 * Drives the scheduler with a clock that moves only when told to, then compares what ran, in which
 * order and at what time. The fixture gives each test a fresh clock, scheduler and event list.
 * Time moves in two ways: AdvanceBy stops at each due moment and runs a frame there, while
 * clock.Set jumps straight ahead, so that several routines fall due in one RunFrame.
 */
#include "platform/schedule/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace chess {
namespace {

struct SchedulerTest : ::testing::Test {
    ManualClock clock;
    // Declared after the clock because it keeps a reference to it: members are built in order and
    // destroyed in reverse.
    Scheduler scheduler{clock};
    std::vector<std::string> events;
    auto Record(std::string what) {
        return [this, what] { events.push_back(what + "@" + std::to_string(clock.Now())); };
    }
};

TEST_F(SchedulerTest, AfterRunsOnceAtItsTime) {
    scheduler.After(2.0, Record("a"));
    scheduler.AdvanceBy(clock, 1.9);
    EXPECT_TRUE(events.empty());
    // The clock ends at 2.1, yet the event must carry 2.0, the moment the routine was due.
    scheduler.AdvanceBy(clock, 0.2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "a@" + std::to_string(2.0));
    scheduler.AdvanceBy(clock, 10);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(scheduler.Idle());
}

TEST_F(SchedulerTest, EveryRepeatsWithoutDriftAndSeesItsDueTime) {
    int count = 0;
    std::vector<double> seen;
    scheduler.Every(1.0, [&] {
        ++count;
        seen.push_back(clock.Now());
    });
    scheduler.AdvanceBy(clock, 5 * 3600.0);  // five hours of ticks in one call
    // The last tick falls exactly on the end of the span and still counts: 18000 ticks, from 1.0
    // to 18000.0.
    EXPECT_EQ(count, 5 * 3600);
    EXPECT_DOUBLE_EQ(seen.front(), 1.0);
    EXPECT_DOUBLE_EQ(seen.back(), 5 * 3600.0);
}

TEST_F(SchedulerTest, HandleStopsRoutineAndGroupStopsAll) {
    int ticks = 0;
    RoutineHandle h = scheduler.Every(1.0, [&] { ++ticks; });
    scheduler.AdvanceBy(clock, 3);
    EXPECT_TRUE(h.IsRunning());
    h.Stop();
    scheduler.AdvanceBy(clock, 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(h.IsRunning());

    int owned = 0;
    {
        RoutineGroup group;
        group.Add(scheduler.Every(1.0, [&] { ++owned; }));
        group.Add(scheduler.After(1.5, [&] { owned += 100; }));
        // At 1.2 only the tick at 1.0 has run. Had the group left either routine going, later
        // ticks or the 100 added at 1.5 would show in owned.
        scheduler.AdvanceBy(clock, 1.2);
    }  // the owner goes away: its routines end
    scheduler.AdvanceBy(clock, 5);
    EXPECT_EQ(owned, 1);
    EXPECT_TRUE(scheduler.Idle());
}

TEST_F(SchedulerTest, RoutineStoppingItselfAndAnotherInTheSameFrame) {
    RoutineHandle second;
    // Both routines are due at 1.0 and ties run in scheduling order, so the second is stopped when
    // it is already due in the running frame. The handle is captured by reference because it is
    // assigned only afterwards.
    scheduler.After(1.0, [&] {
        events.push_back("first");
        second.Stop();
    });
    second = scheduler.After(1.0, Record("second"));
    scheduler.AdvanceBy(clock, 2);
    EXPECT_EQ(events, std::vector<std::string>{"first"});
}

TEST_F(SchedulerTest, FrameOrderIsPostedThenDueInOrderThenEndOfFrame) {
    scheduler.After(1.0, [&] {
        events.push_back("timer1");
        scheduler.AtEndOfFrame([&] { events.push_back("end1"); });
    });
    scheduler.After(1.0, [&] { events.push_back("timer2"); });
    // Scheduled last but due first, so it has to overtake both timers due at 1.0.
    scheduler.After(0.5, [&] { events.push_back("early"); });
    clock.Set(1.0);
    scheduler.Post([&] { events.push_back("posted"); });
    scheduler.RunFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"posted", "early", "timer1", "timer2", "end1"}));
}

TEST_F(SchedulerTest, EndOfFrameActionAskingForAnotherRunsInTheSameFrame) {
    scheduler.AtEndOfFrame([&] {
        events.push_back("a");
        scheduler.AtEndOfFrame([&] { events.push_back("b"); });
    });
    // Already queued when it is stopped, so the frame has to skip it rather than never have seen
    // it.
    RoutineHandle cancelled = scheduler.AtEndOfFrame([&] { events.push_back("never"); });
    cancelled.Stop();
    scheduler.RunFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
}

TEST_F(SchedulerTest, MultiStepRoutineAndZeroWaitMeansNextFrame) {
    int step = 0;
    scheduler.Start(1.0, [&]() -> std::optional<double> {
        ++step;
        if (step == 1)
            return 0.0;  // next frame
        if (step == 2)
            return 2.5;
        return std::nullopt;
    });
    clock.Set(1.0);
    scheduler.RunFrame();
    EXPECT_EQ(step, 1);
    // The clock still stands at 1.0: a wait of 0 is due at once, but takes a new frame to run.
    scheduler.RunFrame();
    EXPECT_EQ(step, 2);
    // The second step ran at 1.0 and asked for 2.5, so the third is due at 3.5: this call reaches
    // 3.4, the next one 3.6.
    scheduler.AdvanceBy(clock, 2.4);
    EXPECT_EQ(step, 2);
    scheduler.AdvanceBy(clock, 0.2);
    EXPECT_EQ(step, 3);
    EXPECT_TRUE(scheduler.Idle());
}

TEST_F(SchedulerTest, PostFromWorkerThreadsRunsOnTheFrameThread) {
    const auto mainId = std::this_thread::get_id();
    int ran = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int j = 0; j < 100; ++j)
                scheduler.Post([&] {
                    EXPECT_EQ(std::this_thread::get_id(), mainId);
                    // A plain int is enough, since the workers only post and the increments happen
                    // inside RunFrame on this thread.
                    ++ran;
                });
        });
    // Joining first means all 4 * 100 actions are queued before the single frame that has to run
    // them.
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(scheduler.SecondsUntilNextDue(), 0.0);
    scheduler.RunFrame();
    EXPECT_EQ(ran, 400);
}

TEST_F(SchedulerTest, WaitForPostWakesForAnActionFromAnotherThread) {
    EXPECT_FALSE(scheduler.WaitForPost(0.001));
    bool ran = false;
    std::thread worker([&] { scheduler.Post([&] { ran = true; }); });
    // The 60 seconds are only an upper limit. The answer is the same whether the post comes before
    // or during the wait, because the action stays queued until a frame runs it.
    EXPECT_TRUE(scheduler.WaitForPost(60.0));
    worker.join();
    scheduler.RunFrame();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(scheduler.WaitForPost(0.0));
}

TEST_F(SchedulerTest, SecondsUntilNextDue) {
    EXPECT_FALSE(scheduler.SecondsUntilNextDue().has_value());
    scheduler.After(3.0, [] {});
    scheduler.After(1.5, [] {});
    clock.Set(0.5);
    // From 0.5 the nearest routine, due at 1.5, is 1.0 away, although the one due at 3.0 was
    // scheduled first.
    EXPECT_DOUBLE_EQ(*scheduler.SecondsUntilNextDue(), 1.0);
}

}  // namespace
}  // namespace chess
