#pragma once
// ClientServerManager: decides how this process joins the match when the network is ready. The
// app connects as a client of a remote match server, or runs the server inside itself and joins
// it (matches against the AI, tutorial boards, and the development modes); the headless match
// server (batch mode) connects nowhere, because its network layer already listens, and reports
// itself to the hosted-server agent once the scene has started.

#include <string>

#include "data/records.h"
#include "platform/net/network_layer.h"
#include "platform/net/signal.h"

namespace chess {

// The hosted-server agent of the game backend, as the match server sees it.
class HostedServerAgent {
  public:
    virtual ~HostedServerAgent() = default;
    virtual void Start() = 0;
    virtual void ReadyForPlayers() = 0;
    // The match is over; the process lingers a short while for the players' end screens.
    virtual void MatchEnded() {}
};

class ClientServerManager {
  public:
    // `agent` is used in batch mode only and may be null (a server nobody allocated).
    ClientServerManager(const GamePlayParameters& gamePlayParameters, net::NetworkLayer& network,
                        bool batchMode, HostedServerAgent* agent = nullptr);

    // When the scene has started.
    void OnSceneStarted();
    // Raised by the network layer once it can start connections.
    void OnNetworkIsReady();

    void ConnectAsLocalClient();
    void ConnectAsLocalHost();
    void ConnectAsLocalServer();
    void ConnectGlobalVSAI();
    void ConnectLocalVSAI();
    void ConnectAsGlobalClient();

  private:
    // The local modes reach their own server on this host name, on the transport's own port.
    static constexpr const char* kLocalHost = "localhost";

    const GamePlayParameters& gamePlayParameters_;
    net::NetworkLayer& network_;
    bool batchMode_;
    HostedServerAgent* agent_;
    net::Subscription ready_;
};

}  // namespace chess
