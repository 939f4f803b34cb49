#include "platform/schedule/scheduler.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace chess {

namespace {
// Simulated length of one frame when AdvanceBy meets a routine that waits for the next frame.
constexpr double kManualFrameSeconds = 1.0 / 60.0;
// Bound on the end-of-frame passes of one frame, so an action that keeps asking for another
// end-of-frame action cannot hold the frame forever.
constexpr int kMaxEndOfFramePasses = 64;
}  // namespace

RoutineHandle Scheduler::AddTimer(double due, Step step) {
    auto state = std::make_shared<detail::RoutineState>();
    timers_.push_back(Timer{due, nextSequence_++, std::move(step), state});
    return RoutineHandle(state);
}

RoutineHandle Scheduler::Start(double delay, Step step) {
    return AddTimer(Now() + std::max(0.0, delay), std::move(step));
}

RoutineHandle Scheduler::After(double seconds, std::function<void()> action) {
    return Start(seconds, [action = std::move(action)]() -> std::optional<double> {
        action();
        return std::nullopt;
    });
}

RoutineHandle Scheduler::Every(double seconds, std::function<void()> action) {
    return Start(seconds, [seconds, action = std::move(action)]() -> std::optional<double> {
        action();
        return seconds;
    });
}

RoutineHandle Scheduler::AtEndOfFrame(std::function<void()> action) {
    auto state = std::make_shared<detail::RoutineState>();
    endOfFrame_.emplace_back(std::move(action), state);
    return RoutineHandle(state);
}

void Scheduler::Post(std::function<void()> action) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(action));
    }
    postedSignal_.notify_one();
    if (wakeUp_)
        wakeUp_();
}

bool Scheduler::WaitForPost(double maxSeconds) {
    std::unique_lock lock(postedMutex_);
    return postedSignal_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, maxSeconds)),
                                  [this] { return !posted_.empty(); });
}

void Scheduler::RunPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(postedMutex_);
        batch.swap(posted_);
    }
    for (auto& action : batch)
        action();
}

void Scheduler::RunDueTimers() {
    const double now = Now();
    // Routines scheduled during this frame (new ones, and steps that asked to wait again) wait
    // for the next frame: a wait of 0 means "next frame", as in a game loop.
    const uint64_t frameStart = nextSequence_;
    for (;;) {
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                     [](const Timer& t) { return t.state->stopped; }),
                      timers_.end());
        auto earliest = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->due > now || it->sequence >= frameStart)
                continue;
            if (earliest == timers_.end() || it->due < earliest->due ||
                (it->due == earliest->due && it->sequence < earliest->sequence))
                earliest = it;
        }
        if (earliest == timers_.end())
            return;
        Timer timer = std::move(*earliest);
        timers_.erase(earliest);
        std::optional<double> wait = timer.step();
        if (!wait || timer.state->stopped) {
            timer.state->stopped = true;
            continue;
        }
        // The next step is timed from when this one was due, so "every second" does not drift;
        // "next frame" is timed from now, so a routine that looked every frame for a while
        // does not fall behind and take its next real wait short.
        timer.due = *wait > 0 ? timer.due + *wait : now;
        timer.sequence = nextSequence_++;
        timers_.push_back(std::move(timer));
    }
}

void Scheduler::RunEndOfFrame() {
    for (int pass = 0; pass < kMaxEndOfFramePasses && !endOfFrame_.empty(); ++pass) {
        auto batch = std::move(endOfFrame_);
        endOfFrame_.clear();
        for (auto& [action, state] : batch) {
            if (state->stopped)
                continue;
            state->stopped = true;
            action();
        }
    }
}

void Scheduler::RunFrame() {
    RunPosted();
    RunDueTimers();
    RunEndOfFrame();
}

void Scheduler::AdvanceBy(ManualClock& clock, double seconds) {
    const double target = clock.Now() + seconds;
    RunFrame();
    for (;;) {
        double next = std::numeric_limits<double>::infinity();
        for (const Timer& t : timers_)
            if (!t.state->stopped)
                next = std::min(next, t.due);
        if (next > target)
            break;
        clock.Set(next > clock.Now() ? next : std::min(target, clock.Now() + kManualFrameSeconds));
        RunFrame();
        if (clock.Now() >= target)
            break;
    }
    clock.Set(target);
    RunFrame();
}

std::optional<double> Scheduler::SecondsUntilNextDue() const {
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty())
            return 0.0;
    }
    if (!endOfFrame_.empty())
        return 0.0;
    std::optional<double> best;
    const double now = Now();
    for (const Timer& t : timers_) {
        if (t.state->stopped)
            continue;
        double wait = std::max(0.0, t.due - now);
        if (!best || wait < *best)
            best = wait;
    }
    return best;
}

bool Scheduler::Idle() const {
    std::lock_guard lock(postedMutex_);
    if (!posted_.empty() || !endOfFrame_.empty())
        return false;
    return std::none_of(timers_.begin(), timers_.end(),
                        [](const Timer& t) { return !t.state->stopped; });
}

RoutineHandle RoutineGroup::Add(RoutineHandle handle) {
    std::erase_if(handles_, [](const RoutineHandle& h) { return !h.IsRunning(); });
    handles_.push_back(handle);
    return handle;
}

void RoutineGroup::StopAll() {
    for (const RoutineHandle& h : handles_)
        h.Stop();
    handles_.clear();
}

}  // namespace chess
