/*
 * Runs the backend's periodic upkeep on a background thread. Start launches Loop, which takes a
 * turn through SweepIfDue and then sleeps for the configured period. A turn tries to claim the
 * store's sweep; the winner runs SweepNow, which also reconciles match servers, and the others go
 * straight to Reconcile. The mutex guards the stop flag and the two counters, which are not
 * touched without it.
 */
#include "backend/api/housekeeping.h"

#include <chrono>

#include "platform/log/log.h"

namespace chess::backend {

namespace {

constexpr int64_t kSecondsPerDay = 24 * 3600;
// The per-account limit of recovery mails counts the reset tokens of the last hour.
constexpr int64_t kRecoveryMailWindowSeconds = 3600;
// A process's timer may turn a little before a whole period has passed since its last claim.
constexpr int64_t kTimerSlackSeconds = 5;

}  // namespace

Housekeeping::Housekeeping(ApiContext& ctx, MatchServerAllocator& allocator)
    : ctx_(ctx), allocator_(allocator) {}

Housekeeping::~Housekeeping() {
    {
        std::lock_guard lock(mutex_);
        // The flag changes under the mutex so that Loop cannot test it, miss the notification and
        // then sleep a whole period while the destructor waits in join.
        stopping_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Housekeeping::Start() {
    thread_ = std::thread([this] { Loop(); });
}

SweepCounts Housekeeping::SweepNow() {
    const Settings& s = ctx_.settings;
    const int64_t now = ctx_.now();
    SweepCounts counts;
    try {
        // The cutoffs are absolute times in seconds: a sign-in window of 15 minutes gives now -
        // 900, and 30 days kept gives now - 2592000. If the store throws, the counts keep their
        // initial values and Reconcile still runs.
        counts = ctx_.store.Sweep({now, now - int64_t{s.failedSignInWindowMinutes} * 60,
                                   now - int64_t{s.housekeepingKeepDays} * kSecondsPerDay,
                                   now - kRecoveryMailWindowSeconds});
        if (counts.Total() > 0)
            log::Debug("Housekeeping removed rows: " + std::to_string(counts.Total()));
    } catch (const std::exception&) {
        log::Debug("Housekeeping failed: the store did not answer");
    }
    Reconcile();
    return counts;
}

void Housekeeping::Reconcile() {
    try {
        if (const int forgotten = allocator_.ReconcileStoredServers(); forgotten > 0) {
            log::Debug("Housekeeping forgot match servers that are gone: " +
                       std::to_string(forgotten));
        }
    } catch (const std::exception&) {
        log::Debug("Housekeeping failed: the match servers could not be reconciled");
    }
}

bool Housekeeping::SweepIfDue() {
    const int64_t now = ctx_.now();
    const int64_t period = int64_t{ctx_.settings.housekeepingMinutes} * 60;
    bool claimed = false;
    try {
        // The slack moves the cutoff later: with a period of 60 minutes it is now - 3595, so a
        // timer that wakes 3 seconds early can still claim its turn.
        claimed = ctx_.store.ClaimSweep(now, now - period + kTimerSlackSeconds);
    } catch (const std::exception&) {
        log::Debug("Housekeeping failed: the store did not answer");
    }
    // The match servers are this host's own business, whoever sweeps the store.
    if (claimed)
        SweepNow();
    else
        Reconcile();
    {
        std::lock_guard lock(mutex_);
        ++turns_;
        sweeps_ += claimed ? 1 : 0;
    }
    turned_.notify_all();
    return claimed;
}

uint64_t Housekeeping::Turns() {
    std::lock_guard lock(mutex_);
    return turns_;
}

uint64_t Housekeeping::Sweeps() {
    std::lock_guard lock(mutex_);
    return sweeps_;
}

bool Housekeeping::AwaitTurns(uint64_t turns, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return turned_.wait_for(lock, limit, [&] { return turns_ >= turns; });
}

void Housekeeping::Loop() {
    const auto period = std::chrono::minutes(ctx_.settings.housekeepingMinutes);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // SweepIfDue locks the same non-recursive mutex to count its turn, so holding it here
        // would deadlock.
        lock.unlock();
        SweepIfDue();
        lock.lock();
        stop_.wait_for(lock, period, [this] { return stopping_; });
    }
}

}  // namespace chess::backend
