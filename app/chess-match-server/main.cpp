// chess-match-server: the match scene "GamePlay" without a window, one match per process.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/chess-match-server/options.h"
#include "data/game_data.h"
#include "match/client_server_manager.h"
#include "match/http_server_agent.h"
#include "match/wire/remote_calls.h"
#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/net/run_loop.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace {

std::atomic<bool> stopRequested = false;

void RequestStop(int) {
    stopRequested = true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    const match_server::ParsedOptions parsed =
        match_server::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
        std::fputs(match_server::kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "chess-match-server: %s\n%s", parsed.error.c_str(),
                     match_server::kUsage);
        return 2;
    }
    const match_server::Options& options = parsed.options;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    RealClock clock;
    Scheduler scheduler(clock);
    net::NetSettings netSettings;
    netSettings.port = options.port;
    net::NetworkLayer network(scheduler, netSettings);
    GameData gameData;
    wire::AddSceneEndpoints(network);

    // The headless server listens by itself, before the scene reports it ready.
    if (!network.StartServer(options.address, options.port))
        return 1;
    log::Debug("listening " + std::to_string(network.ServerPort()));

    std::unique_ptr<HttpServerAgent> agent;
    if (!options.agentUrl.empty())
        agent = std::make_unique<HttpServerAgent>(scheduler, options.agentUrl, options.serverId,
                                                  network.ServerPort());
    ClientServerManager clientServerManager(gameData.gamePlayParameters, network, true,
                                            agent.get());
    clientServerManager.OnSceneStarted();

    net::RunMainLoop(scheduler, network, [] { return !stopRequested.load(); });
    network.StopServer();
    return 0;
}
