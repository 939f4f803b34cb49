#pragma once
// A lock handed over in the order it was asked for. SQLite's writers queue on it: with an
// ordinary mutex a releasing thread can take the lock straight back, so under load some
// requests wait many turns and the slowest answers grow long.

#include <condition_variable>
#include <deque>
#include <mutex>

namespace chess::backend {

class FifoLock {
  public:
    void lock() {
        std::unique_lock guard(mutex_);
        if (!held_ && waiters_.empty()) {
            held_ = true;
            return;
        }
        Waiter self;
        waiters_.push_back(&self);
        self.wake.wait(guard, [&] { return self.granted; });
    }

    void unlock() {
        std::lock_guard guard(mutex_);
        if (waiters_.empty()) {
            held_ = false;
            return;
        }
        // The lock passes straight to the longest waiter; it stays held.
        Waiter* next = waiters_.front();
        waiters_.pop_front();
        next->granted = true;
        next->wake.notify_one();
    }

  private:
    struct Waiter {
        std::condition_variable wake;
        bool granted = false;
    };
    std::mutex mutex_;
    std::deque<Waiter*> waiters_;
    bool held_ = false;
};

}  // namespace chess::backend
