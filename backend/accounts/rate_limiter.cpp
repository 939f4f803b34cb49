#include "backend/accounts/rate_limiter.h"

namespace chess::backend {

namespace {
// Past this many keys, windows that have run out are dropped so the map stays small.
constexpr size_t kPruneAt = 100000;
}  // namespace

bool RateLimiter::Allow(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    if (windows_.size() >= kPruneAt) {
        std::erase_if(windows_,
                      [&](const auto& entry) { return entry.second.start + window_ <= now; });
    }
    Window& window = windows_[key];
    if (window.start + window_ <= now)
        window = Window{now, 0};
    ++window.count;
    return window.count <= limit_;
}

}  // namespace chess::backend
