/*
 * Starts a server, a client or both on the network layer, as the multiplayer mode asks. The
 * network's ready signal leads to OnNetworkIsReady, which picks one of the Connect methods. In
 * batch mode that path ends early, and the start of the scene reports to the hosted-server agent
 * instead. Where a process runs both ends, the server is started before its client.
 */
#include "match/client_server_manager.h"

#include "platform/log/log.h"

namespace chess {

namespace {
// The server of the in-app AI matches and tutorial boards has only the client inside the app,
// so it listens on the loopback interface alone: nobody else on the network can join them.
constexpr const char* kLoopbackOnly = "127.0.0.1";
// The development servers take players from other machines.
constexpr const char* kAllInterfaces = "";
}  // namespace

// The parameters are kept by reference: they must outlive this object, and the mode counts as it
// stands when the signal comes, not as it was here. The subscription is initialised last, when the
// members its handler reads are set.
ClientServerManager::ClientServerManager(const GamePlayParameters& gamePlayParameters,
                                         net::NetworkLayer& network, bool batchMode,
                                         HostedServerAgent* agent)
    : gamePlayParameters_(gamePlayParameters),
      network_(network),
      batchMode_(batchMode),
      agent_(agent),
      ready_(network.ready.Subscribe([this] { OnNetworkIsReady(); })) {}

void ClientServerManager::OnSceneStarted() {
    if (!batchMode_ || !agent_)
        return;
    // Start comes first, so the agent is running before the server is offered to players.
    agent_->Start();
    agent_->ReadyForPlayers();
}

void ClientServerManager::OnNetworkIsReady() {
    log::Debug("gamePlayParameters.multiplayerMode " +
               std::string(ToName(gamePlayParameters_.multiplayerMode)));
    if (batchMode_)
        return;
    // There is no default case, so compilers can warn when a new mode is not handled here.
    switch (gamePlayParameters_.multiplayerMode) {
        case MultiplayerMode::LocalClient:
            return ConnectAsLocalClient();
        case MultiplayerMode::LocalHost:
            return ConnectAsLocalHost();
        case MultiplayerMode::LocalServer:
            return ConnectAsLocalServer();
        case MultiplayerMode::GlobalvsAI:
            return ConnectGlobalVSAI();
        case MultiplayerMode::LocalvsAI:
            return ConnectLocalVSAI();
        case MultiplayerMode::GlobalClient:
            return ConnectAsGlobalClient();
    }
}

void ClientServerManager::ConnectAsLocalClient() {
    log::Debug("Trying to connect as Local client");
    network_.StartClient(kLocalHost, network_.Settings().port);
}

void ClientServerManager::ConnectAsLocalHost() {
    log::Debug("Trying to connect as Local Host");
    // The client joins only if the server could start. When the port is taken, for instance, no
    // client is started that might reach some other program there.
    if (network_.StartServer(kAllInterfaces, network_.Settings().port))
        network_.StartClient(kLocalHost, network_.Settings().port);
}

void ClientServerManager::ConnectAsLocalServer() {
    log::Debug("Trying to connect as Local server");
    // No client follows: this process hosts the match without a player of its own.
    network_.StartServer(kAllInterfaces, network_.Settings().port);
}

void ClientServerManager::ConnectGlobalVSAI() {
    log::Debug("Trying to connect vs Global AI");
    // Address and port both come from the match parameters, while the local modes use the port of
    // the transport's settings.
    network_.StartClient(gamePlayParameters_.address, gamePlayParameters_.port);
}

void ClientServerManager::ConnectLocalVSAI() {
    log::Debug("Trying to connect vs Local AI");
    // The same order as for the local host, but bound to loopback, which is enough because the
    // client sits in the same process.
    if (network_.StartServer(kLoopbackOnly, network_.Settings().port))
        network_.StartClient(kLocalHost, network_.Settings().port);
}

void ClientServerManager::ConnectAsGlobalClient() {
    log::Debug("Trying to connect as Global client");
    network_.StartClient(gamePlayParameters_.address, gamePlayParameters_.port);
}

}  // namespace chess
