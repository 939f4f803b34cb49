// How long a player's way back into a match takes once its network is there again: from the
// new connection's start to the board rebuilt from the whole match (connection handshake on
// loopback, ReclaimSeat with the seat's key, the server's moves, clocks and draw offer, the
// board played again). A match server's scene and two headless clients run in this process,
// each on its own network layer; after some moves of a game a fresh client comes back with one
// player's seat key, again and again, each time on the seat the previous one took. How long
// the loss itself takes to notice (the network layer's timeout) is not part of it.
// Prints the median and the 90th percentile.
//
//   bench_reconnect [reconnections]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/game_data_loader.h"
#include "match/match_client.h"
#include "match/match_server_scene.h"
#include "match/player.h"
#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace {

using namespace chess;
using Clock = std::chrono::steady_clock;

constexpr int kMovesBeforeReconnecting = 20;
constexpr int kReconnectionsPerGame = 10;

struct LengthSquads : PlayerSquads {
    std::vector<PieceType> AISquad(const std::vector<PieceType>& stock) override { return stock; }
    int SquadPower(const std::vector<PieceType>& squad) const override {
        return static_cast<int>(squad.size());
    }
};

// One client of the match, on its own layer.
struct Client {
    RealClock clock;
    Scheduler scheduler{clock};
    net::NetworkLayer network{scheduler};
    GameData gameData;
    LengthSquads squads;
    wire::SceneEndpoints scene = wire::AddSceneEndpoints(network);
    std::unique_ptr<MatchClient> client;
    PlayerSeat seat;
    PlayerScene players{
        gameData, scheduler, network, &squads, nullptr, nullptr, {}, [this](const Player& p) {
            if (p.Object().IsOwnedHere())
                client->SetPlayerColor(p.Data().gameColor);
        }};
    bool resumed = false;

    Client(uint64_t seed, const std::string& key) {
        LoadGameDataOrExit(gameData);
        gameData.userData.displayName = "Bot";
        gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        gameData.piecesInSquad = gameData.defaultSquad;
        gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalClient;
        MatchClientOptions options;
        options.seed = seed;
        options.moveDelaySeconds = 0.01;
        client = std::make_unique<MatchClient>(gameData, scheduler, scene, options);
        client->onResumed = [this] { resumed = true; };
        scene.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
            [](int32_t, int32_t, int32_t, int32_t) {});
        seat.key = key;
        players.seat = &seat;
        Player::InstallFactory(players);
    }
    ~Client() { network.StopClient(); }
    void Step() {
        network.Service();
        scheduler.RunFrame();
    }
};

struct Server {
    RealClock clock;
    Scheduler scheduler{clock};
    net::NetworkLayer network{scheduler};
    GameData gameData;
    std::unique_ptr<MatchServerScene> scene;
    Server() {
        LoadGameDataOrExit(gameData);
        MatchServerSceneSettings settings;
        scene = std::make_unique<MatchServerScene>(gameData, scheduler, network, nullptr, settings);
        network.StartServer("127.0.0.1", 0);
    }
    void Step() {
        network.Service();
        scheduler.RunFrame();
    }
};

// One game: moves first, then reconnections into it until it ends or enough were timed.
void TimeOneGame(uint64_t seed, size_t wanted, std::vector<double>& micros) {
    Server server;
    std::unique_ptr<Client> holder = std::make_unique<Client>(seed, "");
    Client other(seed + 1, "");
    holder->network.StartClient("127.0.0.1", server.network.ServerPort());
    other.network.StartClient("127.0.0.1", server.network.ServerPort());
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    auto step = [&] {
        server.Step();
        holder->Step();
        other.Step();
    };
    while (other.client->movesSeen() < kMovesBeforeReconnecting && !other.client->result() &&
           Clock::now() < deadline)
        step();
    for (int i = 0; i < kReconnectionsPerGame && micros.size() < wanted; ++i) {
        if (other.client->result() || holder->seat.key.empty() || Clock::now() > deadline)
            return;
        auto next = std::make_unique<Client>(seed + 2 + static_cast<uint64_t>(i), holder->seat.key);
        const auto start = Clock::now();
        next->network.StartClient("127.0.0.1", server.network.ServerPort());
        while (!next->resumed && !other.client->result() && Clock::now() < deadline) {
            step();
            next->Step();
        }
        if (!next->resumed)
            return;
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        holder = std::move(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const size_t wanted = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 50;
    chess::log::SetSink([](std::string_view) {});
    std::vector<double> micros;
    for (uint64_t seed = 1; micros.size() < wanted && seed < 400; seed += 20)
        TimeOneGame(seed, wanted, micros);
    if (micros.empty()) {
        std::fprintf(stderr, "bench_reconnect: no reconnection was timed\n");
        return 1;
    }
    std::sort(micros.begin(), micros.end());
    std::printf(
        "reconnection (connect, seat back, whole match, board rebuilt) %4zu times  "
        "median %8.0f us  p90 %8.0f us\n",
        micros.size(), micros[micros.size() / 2], micros[micros.size() * 9 / 10]);
    return 0;
}
