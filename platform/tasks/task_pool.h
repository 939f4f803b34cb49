#pragma once
// Worker threads for work that must not hold up the main thread (the AI's search). Run hands a
// function to a worker and answers a Task; the task's result goes back to the main thread
// through the scheduler (Then), so the main thread never waits for it and no lock is needed
// there. Wait blocks, for tests and for shutting down.
//
// The work must touch nothing the main thread uses: it gets its own copies and returns a value.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/schedule/scheduler.h"

namespace chess {

namespace detail {

template <typename T>
struct TaskState {
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    std::optional<T> value;  // empty when the work failed
    Scheduler* scheduler = nullptr;
    std::function<void(T)> continuation;

    void Finish(std::optional<T> result) {
        std::function<void(T)> then;
        Scheduler* target = nullptr;
        {
            std::lock_guard lock(mutex);
            value = std::move(result);
            finished = true;
            if (continuation && value) {
                then = std::move(continuation);
                target = scheduler;
            }
            continuation = nullptr;
        }
        finishedSignal.notify_all();
        if (then)
            target->Post([then = std::move(then), v = *value]() mutable { then(std::move(v)); });
    }
};

}  // namespace detail

// The handle of one piece of work. Copies refer to the same work.
template <typename T>
class Task {
  public:
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    bool IsValid() const { return state_ != nullptr; }
    bool IsDone() const {
        std::lock_guard lock(state_->mutex);
        return state_->finished;
    }
    // Blocks until the work is done; empty when it failed.
    std::optional<T> Wait() const {
        std::unique_lock lock(state_->mutex);
        state_->finishedSignal.wait(lock, [&] { return state_->finished; });
        return state_->value;
    }
    // Runs `then` with the result on the main thread (posted to `scheduler`) once the work is
    // done; not at all when it failed. One continuation per task; a later one replaces it.
    void Then(Scheduler& scheduler, std::function<void(T)> then) const {
        std::unique_lock lock(state_->mutex);
        if (!state_->finished) {
            state_->scheduler = &scheduler;
            state_->continuation = std::move(then);
            return;
        }
        if (!state_->value)
            return;
        T value = *state_->value;
        lock.unlock();
        scheduler.Post(
            [then = std::move(then), v = std::move(value)]() mutable { then(std::move(v)); });
    }

  private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

class TaskPool {
  public:
    explicit TaskPool(int threads = 1);
    // Finishes the work already handed over, then stops the workers.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    template <typename F>
    auto Run(F work) -> Task<std::invoke_result_t<F>> {
        using T = std::invoke_result_t<F>;
        static_assert(!std::is_void_v<T>, "a task answers a value");
        auto state = std::make_shared<detail::TaskState<T>>();
        Enqueue([state, work = std::move(work)]() mutable {
            std::optional<T> result;
            try {
                result.emplace(work());
            } catch (const std::exception& e) {
                log::Debug(std::string("Task failed: ") + e.what());
            } catch (...) {
                log::Debug("Task failed");
            }
            state->Finish(std::move(result));
        });
        return Task<T>(state);
    }

    int threadCount() const { return static_cast<int>(workers_.size()); }

  private:
    void Enqueue(std::function<void()> job);
    void WorkerLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace chess
