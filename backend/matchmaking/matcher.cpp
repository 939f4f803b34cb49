/*
 * Reserves pairs of waiting tickets in the store and turns each into a match with a server, or
 * gives it back to the queue. RunStep, called by Loop's thread or directly, puts reserved pairs in
 * pending_, and the pool threads in Work take them out and run Complete. inFlight_ counts a pair
 * from that moment until its thread is done with it, which limits the next step and tells
 * AwaitSteps when all is settled. mutex_ guards this shared state and is not held during store or
 * allocator calls.
 */
#include "backend/matchmaking/matcher.h"

#include <algorithm>
#include <optional>

#include "backend/accounts/crypto.h"
#include "platform/log/log.h"

namespace chess::backend {

std::string NewSessionUuid() {
    std::string hex = NewToken().substr(0, 32);
    hex[12] = '4';
    // The variant digit has to be 8, 9, a or b, so the low two bits of the random character pick
    // one: '7' gives 3 and so 'b', 'a' gives 49 & 3 = 1 and so '9'.
    hex[16] = "89ab"[(hex[16] - '0') & 3];
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

// The pool runs from here on, so RunStep works without Start. The store and the allocator are held
// by reference and must outlive the matcher.
Matcher::Matcher(MatcherSettings settings, MultiplayerStore& store, ServerAllocator& allocator,
                 std::function<int64_t()> now)
    : settings_(std::move(settings)), store_(store), allocator_(allocator), now_(std::move(now)) {
    // With no threads a step would never have room for a pair, and a negative number would become
    // a huge room in RunStep's cast.
    settings_.allocationThreads = std::max(1, settings_.allocationThreads);
    for (int i = 0; i < settings_.allocationThreads; ++i)
        pool_.emplace_back([this] { Work(); });
}

Matcher::~Matcher() {
    {
        // Set under the lock, so that a thread that has just tested its wait condition cannot miss
        // the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    work_.notify_all();
    // Not joinable when Start was never called.
    if (thread_.joinable())
        thread_.join();
    for (std::thread& worker : pool_)
        worker.join();
}

// To be called once at most: assigning over a running std::thread terminates the process.
void Matcher::Start() {
    thread_ = std::thread([this] { Loop(); });
}

// The flag outlasts the notification, so a nudge during a step makes the next wait return at once.
// Several nudges before that lead to one step.
void Matcher::Nudge() {
    {
        std::lock_guard lock(mutex_);
        nudged_ = true;
    }
    wake_.notify_all();
}

size_t Matcher::RunStep() {
    // Held for the whole step, or two steps could both fill the same room. Pool threads can only
    // lower inFlight_ meanwhile, so the room may grow but not shrink.
    std::lock_guard step(stepMutex_);
    size_t room = 0;
    {
        std::lock_guard lock(mutex_);
        room = static_cast<size_t>(settings_.allocationThreads) - inFlight_;
    }
    std::vector<Pair> pairs;
    if (room > 0) {
        const int64_t now = now_();
        const PairingSettings pairing = settings_.pairing;
        pairs = store_.ReservePairs(
            settings_.queueName, now, now - settings_.staleSeconds,
            [&](const std::vector<TicketRecord>& tickets) {
                // Only as many pairs as free threads: the others wait for a later step.
                auto chosen = ChoosePairs(pairing, tickets, now);
                if (chosen.size() > room)
                    chosen.resize(room);
                return chosen;
            },
            NewSessionUuid);
    }
    {
        std::lock_guard lock(mutex_);
        for (auto& pair : pairs)
            pending_.push_back(std::move(pair));
        // Raised under the same lock as steps_, so AwaitSteps cannot see the step counted while
        // its pairs are not.
        inFlight_ += pairs.size();
        ++steps_;
    }
    work_.notify_all();
    progress_.notify_all();
    return pairs.size();
}

uint64_t Matcher::StepCount() {
    std::lock_guard lock(mutex_);
    return steps_;
}

bool Matcher::AwaitSteps(uint64_t steps, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return progress_.wait_for(lock, limit, [&] { return steps_ >= steps && inFlight_ == 0; });
}

void Matcher::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping alone does not end a thread: it first takes the pairs still queued, to release
        // them.
        work_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty())
            return;  // stopping, nothing left
        Pair pair = std::move(pending_.front());
        pending_.pop_front();
        const bool stopping = stopping_;
        lock.unlock();
        if (stopping) {
            // Shutting down: the pair waits again for another process or the next start.
            ReleaseSafely(*pair.first.matchId);
        } else {
            Complete(pair.first, pair.second);
        }
        lock.lock();
        // Lowered only after the pair is completed or released, as AwaitSteps takes zero to mean
        // that no pair is open.
        --inFlight_;
        progress_.notify_all();
    }
}

// For callers with no handler around them, where an exception would leave the pool thread and end
// the process.
void Matcher::ReleaseSafely(const std::string& matchId) {
    try {
        store_.ReleasePair(matchId);
    } catch (const std::exception& e) {
        // The store returns the pair to the queue once its reservation is stale.
        log::Debug(std::string("Queue pair not released: ") + e.what());
    }
}

void Matcher::Complete(const TicketRecord& a, const TicketRecord& b) {
    const std::string matchId = *a.matchId;
    std::optional<std::string> serverId;
    try {
        const AllocationResult result = allocator_.Allocate(matchId, settings_.buildId, {});
        if (result.failure != AllocationFailure::None) {
            log::Debug("Queue match without a server: the pair waits again");
            store_.ReleasePair(matchId);
            return;
        }
        // Noted before anything else can throw, so that the handler below knows there is a server
        // to stop.
        serverId = result.server.serverId;
        MatchRecord match;
        match.matchId = matchId;
        match.queueName = settings_.queueName;
        match.members = {{a.entityId, a.accountId, a.ticketId, a.rate},
                         {b.entityId, b.accountId, b.ticketId, b.rate}};
        match.serverId = result.server.serverId;
        match.address = result.server.address;
        match.port = result.server.port;
        match.region = result.server.region;
        if (!store_.CompleteMatch(match, now_())) {
            // A ticket was cancelled meanwhile: its partner waits again, and the server
            // nobody will join stops.
            store_.ReleasePair(matchId);
            allocator_.Release(result.server.serverId);
        }
    } catch (const std::exception& e) {
        // Whatever failed, the pair waits again and a server it got stops.
        log::Debug(std::string("Queue match failed: ") + e.what());
        ReleaseSafely(matchId);
        if (serverId) {
            // A handler of its own, because this code already runs inside one and a second
            // exception would escape the thread.
            try {
                allocator_.Release(*serverId);
            } catch (const std::exception& release) {
                log::Debug(std::string("Queue match server not released: ") + release.what());
            }
        }
    }
}

void Matcher::Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(settings_.intervalMs),
                       [this] { return stopping_ || nudged_; });
        if (stopping_)
            break;
        // Cleared before the step, not after it, so a ticket created while the step runs still
        // brings on another one.
        nudged_ = false;
        // RunStep locks mutex_ itself, and so does the handler; holding it here would deadlock.
        lock.unlock();
        try {
            RunStep();
        } catch (const std::exception& e) {
            log::Debug(std::string("Pairing step failed: ") + e.what());
            // The step still counts: a test waiting for steps sees the loop go on.
            std::lock_guard counted(mutex_);
            ++steps_;
            progress_.notify_all();
        }
        lock.lock();
    }
}

}  // namespace chess::backend
