#pragma once
// Starts and keeps this host's match servers. An allocation gives a session a ready server:
// one from the warm pool when there is one, or a new process on a free port of the range,
// which has a bounded time to report ready through the agent endpoint. Servers that exit are
// reaped; at most `maxServers` run at once; one given a session that nobody joins in time is
// stopped; stopping the allocator stops them all.
//
// What any backend process must see (the server's state, its port, its session) is in the
// store; only the child processes themselves belong to the process that started them.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/metrics/metrics.h"
#include "backend/store/multiplayer_store.h"

namespace chess::backend {

struct AllocatorSettings {
    std::map<std::string, std::string> builds;  // build id -> program
    std::string address = "127.0.0.1";          // what players connect to
    std::string region = "EastUs";
    std::string agentUrl;  // servers POST {agentUrl}/servers/{id}/state
    // "NAME=VALUE" variables of the servers' environment: which backend they write to and
    // its key. The environment, unlike the arguments, is not visible to other users.
    std::vector<std::string> environment;
    int firstPort = 7800;
    int lastPort = 7999;
    int maxServers = 128;
    int readySeconds = 20;
    int poolSize = 0;
    std::string poolBuild = "default";
    // A server given a session that no player joins within this is stopped (0: never).
    int unjoinedSeconds = 180;
};

// Parses "BUILD=PROGRAM,BUILD=PROGRAM"; false when an entry has no "=" or a bad build id.
bool ParseBuilds(const std::string& text, std::map<std::string, std::string>& builds);
// Parses "FIRST-LAST" within 1024..65535.
bool ParsePortRange(const std::string& text, int& first, int& last);

enum class AllocationFailure {
    None,
    UnknownBuild,
    RegionUnavailable,
    SessionTaken,
    TooManyServers,
    NoFreePort,
    StartFailed,
    NotReady,
};

struct AllocationResult {
    AllocationFailure failure = AllocationFailure::None;
    ServerRecord server;  // when there is no failure
};

// What an allocator tells the operator's scrape.
struct AllocatorFigures {
    Histogram allocationSeconds;  // every allocation, whatever its outcome
    Counter serversEnded;         // servers of this process that exited or were stopped
};

// What the queue's matcher needs of an allocator: a ready server for a session, and stopping
// one nobody will join. The Allocator below; a test's stand-in.
class ServerAllocator {
  public:
    virtual ~ServerAllocator() = default;
    virtual AllocationResult Allocate(const std::string& sessionId, const std::string& buildId,
                                      const std::vector<std::string>& preferredRegions) = 0;
    virtual void Release(const std::string& serverId) = 0;
};

// What the backend's routes and housekeeping need of an allocator besides the matcher's share.
// Two kinds: the Allocator below starts match servers on this host; the AgonesAllocator asks a
// game-server orchestrator on Kubernetes for one of its fleet. The setting `allocator` chooses.
class MatchServerAllocator : public ServerAllocator {
  public:
    // Starts the allocator's own threads; the agent URL and the environment are those of the
    // servers it starts itself.
    virtual void Start(const std::string& agentUrl, std::vector<std::string> environment) = 0;
    // Whether the build can be served in one of the regions (none named: any region):
    // UnknownBuild or RegionUnavailable when it cannot, None otherwise.
    virtual AllocationFailure CheckRequest(
        const std::string& buildId, const std::vector<std::string>& preferredRegions) const = 0;
    // The agent endpoint took a ready report: wake whoever waits for that server.
    virtual void OnReadyReported() {}
    // A player of the session reached its server (the server asked whether it is a member).
    virtual void OnPlayerJoined(const std::string&) {}
    // Drops the stored servers that no longer run; answers how many rows went.
    virtual int ReconcileStoredServers() = 0;

    const AllocatorFigures& Figures() const { return figures_; }

  protected:
    // Runs one allocation and counts its time in the figures.
    template <typename Allocation>
    AllocationResult Timed(Allocation allocation) {
        const auto start = std::chrono::steady_clock::now();
        AllocationResult result = allocation();
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        figures_.allocationSeconds.Observe(taken.count());
        return result;
    }

    AllocatorFigures figures_;
};

class Allocator : public MatchServerAllocator {
  public:
    Allocator(AllocatorSettings settings, MultiplayerStore& store, std::function<int64_t()> now);
    ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // Starts the reaper and, with a pool size above 0, the pool keeper. The agent URL must be
    // known by then.
    void Start(const std::string& agentUrl, std::vector<std::string> environment) override;

    AllocationFailure CheckRequest(const std::string& buildId,
                                   const std::vector<std::string>& preferredRegions) const override;

    // Blocks until the session has a ready server or the allocation failed.
    AllocationResult Allocate(const std::string& sessionId, const std::string& buildId,
                              const std::vector<std::string>& preferredRegions) override;

    // Stops a server this allocator started (one whose match fell through before anyone
    // joined); nothing when it is not ours.
    void Release(const std::string& serverId) override;

    void OnReadyReported() override;
    void OnPlayerJoined(const std::string& sessionId) override;

    // Reconciles the stored servers of this host that this allocator did not start, as a backend
    // that died leaves them: a row whose process is gone is forgotten, which frees its port; a
    // server without a session whose backend is gone (nobody can hand it out) is
    // stopped and forgotten. Servers in a match play on. Answers how many rows went.
    int ReconcileStoredServers() override;

    // Processes this allocator has running (starting, pooled or serving).
    size_t RunningCount();
    size_t StandbyCount();

    const AllocatorSettings& GetSettings() const { return settings_; }

  private:
    struct Child {
        pid_t pid = -1;
        int port = 0;
        std::string buildId;
        bool ready = false;
        bool pooled = false;  // ready and without a session
        std::optional<std::string> sessionId;
        int64_t assignedAt = 0;  // when it got its session (Unix seconds)
        bool joined = false;
    };

    AllocationResult AllocateNow(const std::string& sessionId, const std::string& buildId,
                                 const std::vector<std::string>& preferredRegions);
    AllocationResult StartServer(const std::string& buildId,
                                 const std::optional<std::string>& sessionId, bool forPool);
    std::optional<int> ReservePort(std::unique_lock<std::mutex>& lock, ServerRecord& record);
    void ReapLoop();
    void PoolLoop();
    void Forget(const std::string& serverId);
    // With mutex_ held: the servers whose session nobody joined in time.
    std::vector<std::string> TakeUnjoined();

    AllocatorSettings settings_;
    MultiplayerStore& store_;
    std::function<int64_t()> now_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Child> children_;  // by server id
    int nextPort_ = 0;
    bool stopping_ = false;
    std::thread reaper_;
    std::thread pool_;
};

}  // namespace chess::backend
