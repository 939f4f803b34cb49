#pragma once
// The backend's housekeeping: at start and then every `housekeeping-minutes`, the store drops
// the rows that served their purpose and this host's stored match servers are reconciled with
// the processes that run. Every backend process of a store keeps the timer, but the store's
// sweep runs in one of them a period: the one that claims it first.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "backend/allocator/allocator.h"
#include "backend/api/api_context.h"

namespace chess::backend {

class Housekeeping {
  public:
    Housekeeping(ApiContext& ctx, MatchServerAllocator& allocator);
    ~Housekeeping();
    Housekeeping(const Housekeeping&) = delete;
    Housekeeping& operator=(const Housekeeping&) = delete;

    // Sweeps once now, then on the timer.
    void Start();
    // One sweep; answers what the store removed.
    SweepCounts SweepNow();
    // One turn of the timer: the store's sweep when this process claims it, and the
    // reconciliation of match servers. Answers whether this process swept the store.
    bool SweepIfDue();

    // Turns of the timer taken so far (by the loop or by SweepIfDue), and how many swept.
    uint64_t Turns();
    uint64_t Sweeps();
    // Blocks until `turns` turns have been taken or `limit` has passed; answers which.
    bool AwaitTurns(uint64_t turns, std::chrono::milliseconds limit);

  private:
    void Loop();
    void Reconcile();

    ApiContext& ctx_;
    MatchServerAllocator& allocator_;
    std::mutex mutex_;
    std::condition_variable stop_;
    std::condition_variable turned_;
    bool stopping_ = false;
    uint64_t turns_ = 0;
    uint64_t sweeps_ = 0;
    std::thread thread_;
};

}  // namespace chess::backend
