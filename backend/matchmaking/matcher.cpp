#include "backend/matchmaking/matcher.h"

#include <vector>

#include "backend/accounts/crypto.h"
#include "platform/log/log.h"

namespace chess::backend {

std::string NewSessionUuid() {
    std::string hex = NewToken().substr(0, 32);
    hex[12] = '4';
    hex[16] = "89ab"[(hex[16] - '0') & 3];
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
           hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

Matcher::Matcher(MatcherSettings settings, MultiplayerStore& store, Allocator& allocator,
                 std::function<int64_t()> now)
    : settings_(std::move(settings)), store_(store), allocator_(allocator), now_(std::move(now)) {}

Matcher::~Matcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void Matcher::Start() {
    thread_ = std::thread([this] { Loop(); });
}

void Matcher::Nudge() {
    {
        std::lock_guard lock(mutex_);
        nudged_ = true;
    }
    wake_.notify_all();
}

size_t Matcher::RunStep() {
    const int64_t now = now_();
    const PairingSettings pairing = settings_.pairing;
    const auto pairs = store_.ReservePairs(
        settings_.queueName, now, now - settings_.staleSeconds,
        [&](const std::vector<TicketRecord>& tickets) {
            return ChoosePairs(pairing, tickets, now);
        },
        NewSessionUuid);
    // Every pair's server starts at once; a slow start holds up only its own pair.
    for (const auto& [a, b] : pairs) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([this, a, b, done] {
                                Complete(a, b);
                                *done = true;
                            }),
                            done});
    }
    return pairs.size();
}

void Matcher::Complete(const TicketRecord& a, const TicketRecord& b) {
    const std::string matchId = *a.matchId;
    try {
        const AllocationResult result = allocator_.Allocate(matchId, settings_.buildId, {});
        if (result.failure != AllocationFailure::None) {
            log::Debug("Queue match without a server: the pair waits again");
            store_.ReleasePair(matchId);
            return;
        }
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
        log::Debug(std::string("Queue match failed: ") + e.what());
    }
}

void Matcher::JoinFinished(bool all) {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (all || *it->done) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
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
        nudged_ = false;
        lock.unlock();
        JoinFinished(false);
        try {
            RunStep();
        } catch (const std::exception& e) {
            log::Debug(std::string("Pairing step failed: ") + e.what());
        }
        lock.lock();
    }
    lock.unlock();
    JoinFinished(true);
}

}  // namespace chess::backend
