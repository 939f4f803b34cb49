#pragma once
// What every route shares: the settings, the store, the mailer, the per-address limiter, the
// clock and the process's figures. Routes keep no state of their own beyond this.

#include <cstdint>
#include <functional>

#include "backend/accounts/mailer.h"
#include "backend/accounts/rate_limiter.h"
#include "backend/api/service_metrics.h"
#include "backend/api/settings.h"
#include "backend/store/store.h"

namespace chess::backend {

struct ApiContext {
    ApiContext(Settings s, Store& st, Mailer& m, std::function<int64_t()> clock)
        : settings(std::move(s)),
          store(st),
          mailer(m),
          signInLimiter(settings.signInsPerMinute, 60),
          now(std::move(clock)) {}

    Settings settings;
    Store& store;
    Mailer& mailer;
    RateLimiter signInLimiter;
    std::function<int64_t()> now;  // Unix seconds
    ServiceMetrics metrics;
};

}  // namespace chess::backend
