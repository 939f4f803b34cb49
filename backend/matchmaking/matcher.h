#pragma once
// The queue's worker in each backend process: every interval (or at once after a new ticket)
// it runs the store's pairing step, which one process at a time wins, and hands each pair to a
// fixed pool of threads that ask the allocator for a match server, then complete the match or
// return the pair to the queue. A step reserves no more pairs than the pool has free threads,
// so a slow start holds up only its own pair and the number of threads stays bounded.
// The queue's whole state is in the store, so processes can come and go.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backend/allocator/allocator.h"
#include "backend/matchmaking/pairing.h"
#include "backend/store/multiplayer_store.h"

namespace chess::backend {

struct MatcherSettings {
    std::string queueName = "DefaultQueue";
    std::string buildId = "default";
    PairingSettings pairing;
    int intervalMs = 500;
    int staleSeconds = 60;      // a reservation older than this is returned to the queue
    int allocationThreads = 8;  // pairs whose servers start at once
};

class Matcher {
  public:
    Matcher(MatcherSettings settings, MultiplayerStore& store, ServerAllocator& allocator,
            std::function<int64_t()> now);
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // Starts the loop that runs a step every interval and after each Nudge.
    void Start();
    // A ticket was created: run the next step now.
    void Nudge();
    // One pairing step at the injected clock's time; answers how many pairs it reserved
    // (their servers come later, on the pool).
    size_t RunStep();

    // Steps run so far, by the loop or by RunStep.
    uint64_t StepCount();
    // Blocks until `steps` steps have run and every pair they reserved has its server or is
    // back in the queue, or until `limit` has passed; answers whether that happened.
    bool AwaitSteps(uint64_t steps, std::chrono::milliseconds limit);

  private:
    using Pair = std::pair<TicketRecord, TicketRecord>;

    void Loop();
    void Work();
    void Complete(const TicketRecord& a, const TicketRecord& b);
    void ReleaseSafely(const std::string& matchId);

    MatcherSettings settings_;
    MultiplayerStore& store_;
    ServerAllocator& allocator_;
    std::function<int64_t()> now_;

    std::mutex stepMutex_;              // one step at a time, from the loop or a caller
    std::mutex mutex_;                  // everything below
    std::condition_variable wake_;      // the loop: a nudge or stopping
    std::condition_variable work_;      // the pool: a pair or stopping
    std::condition_variable progress_;  // AwaitSteps: a step or a pair done
    bool nudged_ = false;
    bool stopping_ = false;
    std::deque<Pair> pending_;
    size_t inFlight_ = 0;  // pairs pending or being completed
    uint64_t steps_ = 0;
    std::thread thread_;
    std::vector<std::thread> pool_;
};

// A random UUID in its 8-4-4-4-12 text form (version 4).
std::string NewSessionUuid();

}  // namespace chess::backend
