#pragma once
// The backend's housekeeping: at start and then every `housekeeping-minutes`, the store drops
// the rows that served their purpose and this host's stored match servers are reconciled with
// the processes that run.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "backend/allocator/allocator.h"
#include "backend/api/api_context.h"

namespace chess::backend {

class Housekeeping {
  public:
    Housekeeping(ApiContext& ctx, Allocator& allocator);
    ~Housekeeping();
    Housekeeping(const Housekeeping&) = delete;
    Housekeeping& operator=(const Housekeeping&) = delete;

    // Sweeps once now, then on the timer.
    void Start();
    // One sweep; answers what the store removed.
    SweepCounts SweepNow();

  private:
    void Loop();

    ApiContext& ctx_;
    Allocator& allocator_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace chess::backend
