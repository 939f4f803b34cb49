#pragma once
// The main thread's scheduler: every timed routine, delayed call, end-of-frame action and
// answer from another thread runs here, one at a time, on the thread that calls RunFrame.
//
// A routine is a step function that answers how long to wait before its next step, or nothing
// to finish; "after s seconds", "every s seconds" and multi-step routines are all built on it.
// Each routine has a RoutineHandle that stops it; a RoutineGroup stops all routines it holds
// when its owner (a screen, a match) goes away.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/schedule/clock.h"

namespace chess {

class ManualClock;

namespace detail {
struct RoutineState {
    bool stopped = false;
};
}  // namespace detail

// Stops one routine. Copies refer to the same routine; an empty handle stops nothing.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state)
        : state_(std::move(state)) {}

    void Stop() const {
        if (state_)
            state_->stopped = true;
    }
    // True while the routine has neither finished nor been stopped.
    bool IsRunning() const { return state_ && !state_->stopped; }
    explicit operator bool() const { return IsRunning(); }

  private:
    std::shared_ptr<detail::RoutineState> state_;
};

class Scheduler {
  public:
    // Answers the wait before the next step, or nullopt when the routine is done.
    using Step = std::function<std::optional<double>()>;

    explicit Scheduler(Clock& clock) : clock_(clock) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    double Now() const { return clock_.Now(); }

    // Runs step after `delay` seconds, then again after each wait it answers.
    RoutineHandle Start(double delay, Step step);
    // "Wait s seconds, then act."
    RoutineHandle After(double seconds, std::function<void()> action);
    // "Every s seconds": first after `seconds`, then every `seconds`.
    RoutineHandle Every(double seconds, std::function<void()> action);
    // Runs once at the end of the current (or, outside a frame, the next) frame, after every
    // timed routine of that frame, in the order they were asked for.
    RoutineHandle AtEndOfFrame(std::function<void()> action);

    // Thread-safe: queues an action for the main thread's next frame, and wakes the main loop.
    void Post(std::function<void()> action);
    // Sleeps the calling thread until an action is posted or `maxSeconds` pass (the wait of a
    // headless loop that has no sockets to wait on); answers whether a posted action waits.
    bool WaitForPost(double maxSeconds);
    // Called after every Post, on the posting thread: how a main loop that sleeps on something
    // else (a window's event queue) is woken. Set before other threads post.
    void SetWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }

    // One frame: posted actions, then every routine due by now (in due order, ties in the order
    // they were scheduled), then the end-of-frame actions.
    void RunFrame();

    // For tests with a ManualClock: moves time forward, stopping the clock at each due moment
    // and running a frame there, so every routine sees the time it was due at.
    void AdvanceBy(ManualClock& clock, double seconds);

    // Seconds until the next timed routine is due (0 when work is waiting), or nullopt.
    std::optional<double> SecondsUntilNextDue() const;

    // True when no routine, posted action or end-of-frame action is left.
    bool Idle() const;

  private:
    struct Timer {
        double due;
        uint64_t sequence;
        Step step;
        std::shared_ptr<detail::RoutineState> state;
    };
    void RunPosted();
    void RunDueTimers();
    void RunEndOfFrame();
    RoutineHandle AddTimer(double due, Step step);

    Clock& clock_;
    std::vector<Timer> timers_;  // kept unsorted; the earliest is found by scan (few timers)
    uint64_t nextSequence_ = 0;
    std::vector<std::pair<std::function<void()>, std::shared_ptr<detail::RoutineState>>>
        endOfFrame_;
    mutable std::mutex postedMutex_;
    std::condition_variable postedSignal_;
    std::vector<std::function<void()>> posted_;
    std::function<void()> wakeUp_;
};

// Holds the routines of one owner and stops them all when it is destroyed or cleared.
class RoutineGroup {
  public:
    RoutineGroup() = default;
    ~RoutineGroup() { StopAll(); }
    RoutineGroup(const RoutineGroup&) = delete;
    RoutineGroup& operator=(const RoutineGroup&) = delete;

    RoutineHandle Add(RoutineHandle handle);
    void StopAll();

  private:
    std::vector<RoutineHandle> handles_;
};

}  // namespace chess
