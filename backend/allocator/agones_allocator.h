#pragma once
// The allocator for match servers run by Agones on Kubernetes: a fleet of match servers that
// report ready through the Agones SDK sidecar, and the fleet's allocation service, which this
// allocator asks over its HTTP/JSON interface
//   POST {url}/gameserverallocation
//   {"namespace", "gameServerSelectors": [{"matchLabels": {"agones.dev/fleet": FLEET}}],
//    "metadata": {"annotations": {"chess-variant/session-id": SESSION}}}
// for a Ready game server; the answer's "address" and the port of its "ports" go to the players
// and into the store (as a server of this session), so any backend can answer for the session.
// The allocation service authenticates its callers by a client certificate (mutual TLS).
//
// The orchestrator starts, health-checks and removes the servers itself: this allocator starts
// no process, and the stored row of a server it got is dropped when the match fell through
// (Release), when another server takes the same address and port, or once it is older than a
// match can last.

#include <functional>
#include <map>
#include <string>

#include "backend/allocator/allocator.h"

namespace chess::backend {

struct AgonesSettings {
    std::string allocatorUrl;                     // https://HOST:PORT of the allocation service
    std::string gameServerNamespace = "default";  // where the fleet runs
    std::map<std::string, std::string> fleets;    // build id -> fleet name
    std::string portName = "game";                // the game server port the players use
    std::string region = "EastUs";
    // Mutual TLS: this backend's certificate and key, and the service's CA (empty: none).
    std::string clientCert;
    std::string clientKey;
    std::string caCert;
    int timeoutSeconds = 20;
    // A stored row of a server is dropped after this (the longest a match server lives).
    int serverHours = 6;
};

class AgonesAllocator final : public MatchServerAllocator {
  public:
    // The `pid` of a stored server that the orchestrator runs.
    static constexpr int64_t kOrchestratedPid = -1;

    AgonesAllocator(AgonesSettings settings, MultiplayerStore& store, std::function<int64_t()> now);

    void Start(const std::string& agentUrl, std::vector<std::string> environment) override;
    AllocationFailure CheckRequest(const std::string& buildId,
                                   const std::vector<std::string>& preferredRegions) const override;
    AllocationResult Allocate(const std::string& sessionId, const std::string& buildId,
                              const std::vector<std::string>& preferredRegions) override;
    void Release(const std::string& serverId) override;
    int ReconcileStoredServers() override;

  private:
    AllocationResult AllocateNow(const std::string& sessionId, const std::string& buildId);
    AllocationResult Store(ServerRecord record);

    AgonesSettings settings_;
    MultiplayerStore& store_;
    std::function<int64_t()> now_;
};

// The players' address and port from an allocation answer; false when the answer has no
// plausible address (a host name or IP address) or no port of that name (or, with one port
// only, that one) within 1..65535.
bool ReadAllocationAnswer(const std::string& body, const std::string& portName,
                          std::string& address, int& port);

}  // namespace chess::backend
