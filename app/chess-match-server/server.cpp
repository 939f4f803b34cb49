#include "app/chess-match-server/server.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#include "data/game_data_loader.h"
#include "match/agones_sdk_agent.h"
#include "match/backend_match_store.h"
#include "match/client_server_manager.h"
#include "match/http_server_agent.h"
#include "match/match_server_scene.h"
#include "match/match_settings.h"
#include "match/server_balance.h"
#include "platform/backend/backend_client.h"
#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/net/run_loop.h"
#include "platform/options/option_table.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess::match_server {

namespace {

std::atomic<bool> stopRequested = false;

// How long an ending server waits for the Agones sidecar to take its shutdown.
constexpr double kShutdownSeconds = 5;

void RequestStop(int) {
    stopRequested = true;
}

}  // namespace

int RunServer(const Options& options) {
    const MatchSettingsLoad settings =
        LoadMatchSettings(options.settingsPath, chess::options::ProcessEnvironment());
    if (!settings.error.empty()) {
        std::fprintf(stderr, "chess-match-server: %s\n", settings.error.c_str());
        return 2;
    }
    GameData gameData;
    LoadGameDataOrExit(gameData);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    RealClock clock;
    Scheduler scheduler(clock);
    net::NetSettings netSettings;
    netSettings.port = options.port;
    net::NetworkLayer network(scheduler, netSettings);

    // The backend stores the results and says who a player is; offline, nothing is stored and
    // every player counts as announced.
    BackendClientSettings backendSettings;
    backendSettings.url = settings.settings.backendUrl;
    backendSettings.titleId = settings.settings.titleId;
    backendSettings.secretKey = settings.settings.secretKey;
    std::unique_ptr<BackendClient> backendClient;
    std::unique_ptr<BackendMatchStore> store;
    if (options.offline) {
        log::Debug("Offline: results are not stored and players are not checked");
    } else {
        backendClient = std::make_unique<BackendClient>(scheduler, backendSettings);
        store = std::make_unique<BackendMatchStore>(scheduler, *backendClient);
    }
    MatchServerSceneSettings sceneSettings;
    sceneSettings.mainTime = settings.settings.mainTime;
    sceneSettings.reserveTime = settings.settings.reserveTime;
    sceneSettings.aiThinkingPause = settings.settings.aiThinkingPause;
    sceneSettings.gate.announceSeconds = settings.settings.announceSeconds;
    sceneSettings.reconnectSeconds = settings.settings.reconnectSeconds;
    MatchServerScene scene(gameData, scheduler, network, store.get(), sceneSettings);

    // The headless server listens by itself, before the scene reports it ready.
    if (!network.StartServer(options.address, options.port))
        return 1;
    log::Debug("listening " + std::to_string(network.ServerPort()));
    // Under Agones the SDK sidecar hears the server's state; otherwise the allocator's agent.
    std::unique_ptr<AgonesSdkAgent> agonesAgent;
    std::unique_ptr<HttpServerAgent> agent;
    HostedServerAgent* hostedAgent = nullptr;
    if (!settings.settings.agonesSdkUrl.empty()) {
        agonesAgent = std::make_unique<AgonesSdkAgent>(scheduler, settings.settings.agonesSdkUrl);
        hostedAgent = agonesAgent.get();
    } else if (!options.agentUrl.empty()) {
        agent = std::make_unique<HttpServerAgent>(scheduler, options.agentUrl, options.serverId,
                                                  network.ServerPort(), &scene.Manager().Figures());
        hostedAgent = agent.get();
    }
    // The allocator's agent learns the match's end: the lingering server then no longer
    // counts toward its players' share of servers.
    if (hostedAgent)
        scene.OnGameEnded([hostedAgent] { hostedAgent->MatchEnded(); });
    ClientServerManager clientServerManager(gameData.gamePlayParameters, network, true,
                                            hostedAgent);
    // A hosted server plays by the backend's balance tables: it reports itself ready for
    // players once it has read them.
    std::unique_ptr<ServerBalance> balance;
    if (options.offline) {
        clientServerManager.OnSceneStarted();
    } else {
        balance =
            std::make_unique<ServerBalance>(scheduler, settings.settings.backendUrl, gameData);
        balance->Load([&clientServerManager](bool) { clientServerManager.OnSceneStarted(); });
    }

    net::RunMainLoop(scheduler, network, [&] { return !scene.HasQuit() && !stopRequested.load(); });
    if (agonesAgent)
        agonesAgent->Shutdown(kShutdownSeconds);
    return 0;
}

}  // namespace chess::match_server
