/*
 * Runs jobs on a fixed set of threads that share one queue under one mutex. Workers take jobs from
 * the front, so they start in the order they were handed over, and run them with the lock
 * released.
 */
#include "platform/tasks/task_pool.h"

#include <algorithm>

namespace chess {

TaskPool::TaskPool(int threads) {
    // Zero or a negative number still gives one worker; without it, queued jobs would never run.
    const int count = std::max(1, threads);
    workers_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        workers_.emplace_back([this] { WorkerLoop(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that no worker can miss it between testing its wait condition and
        // falling asleep.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void TaskPool::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TaskPool::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // stopping, and nothing left to do
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

}  // namespace chess
