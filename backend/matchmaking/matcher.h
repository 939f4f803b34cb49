#pragma once
// The queue's worker in each backend process: every interval (or at once after a new ticket)
// it runs the store's pairing step, which one process at a time wins, and for each pair asks
// the allocator for a match server on a thread of its own, then completes the match or returns
// the pair to the queue. The next step does not wait for those servers.
// The queue's whole state is in the store, so processes can come and go.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    int staleSeconds = 60;  // a reservation older than this is returned to the queue
};

class Matcher {
  public:
    Matcher(MatcherSettings settings, MultiplayerStore& store, Allocator& allocator,
            std::function<int64_t()> now);
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    void Start();
    // A ticket was created: run the next step now.
    void Nudge();
    // One pairing step; answers how many pairs it reserved (their servers come later).
    size_t RunStep();

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void Loop();
    void Complete(const TicketRecord& a, const TicketRecord& b);
    void JoinFinished(bool all);

    MatcherSettings settings_;
    MultiplayerStore& store_;
    Allocator& allocator_;
    std::function<int64_t()> now_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool nudged_ = false;
    bool stopping_ = false;
    std::thread thread_;
    std::vector<Worker> workers_;  // the loop's thread only
};

// A random UUID in its 8-4-4-4-12 text form (version 4).
std::string NewSessionUuid();

}  // namespace chess::backend
