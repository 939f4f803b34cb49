#pragma once
// Counts requests per key (a client address) in fixed windows and refuses those over the limit.
// It guards the CPU of this process (every password check costs an argon2id hash); the counts
// of failed sign-ins that must hold across processes live in the store.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace chess::backend {

class RateLimiter {
  public:
    RateLimiter(int64_t limit, int64_t windowSeconds) : limit_(limit), window_(windowSeconds) {}

    // Counts one request at `now`; false when the key is over its limit in this window.
    bool Allow(const std::string& key, int64_t now);

  private:
    struct Window {
        int64_t start = 0;
        int64_t count = 0;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
    int64_t limit_;
    int64_t window_;
};

}  // namespace chess::backend
