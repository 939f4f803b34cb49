// Round trips on loopback, in one run:
//   1. raw ENet: a reliable 8-byte packet echoed by a bare ENet host;
//   2. the network layer: a client's MakeServerMove answered with MakeObserverMove, the way
//      the match server relays every move (each side on its own thread);
//   3. chess-match-server between two bots: the time from one relayed move to the next at one
//      bot, in whole games (each bot answers at once), with the server's peak resident memory.
// Prints the median and the 99th percentile of each.
//
//   bench_relay [round trips]

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ai/ai.h"
#include "data/game_data_loader.h"
#include "match/ai_player_squads.h"
#include "match/match_client.h"
#include "match/player.h"
#include "match/wire/remote_calls.h"
#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/tasks/task_pool.h"

namespace chess {
namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double medianMicros;
    double p99Micros;
};

// Takes its own copy to sort, so the caller's order survives. At least one sample is required. For
// 20000 samples the median is element 10000 and the p99 element 19800.
Figures Summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2],
            micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

// The baseline for the layer's figures: one packet is in flight at a time between two hosts of
// this process, so each echo received belongs to the packet just sent.
Figures RawEnet(int trips, int warmup) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
    // Port 0 lets the system choose a free port; reading the address back puts the chosen one
    // where the client's connect will find it.
    enet_socket_get_address(server->socket, &address);
    std::atomic<bool> done = false;
    // An ENet host must not be used by two threads at once, so from here until the join the server
    // host belongs to the echo thread. Its 1 ms service limit lets it notice done even without
    // traffic.
    std::thread echo([&] {
        ENetEvent e;
        while (!done) {
            if (enet_host_service(server, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                // The new packet copies the bytes, which allows the received one to be destroyed
                // right after. The flush sends the echo at once instead of leaving it for the next
                // service call.
                enet_peer_send(e.peer, 0,
                               enet_packet_create(e.packet->data, e.packet->dataLength,
                                                  ENET_PACKET_FLAG_RELIABLE));
                enet_host_flush(server);
                enet_packet_destroy(e.packet);
            }
        }
    });
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetPeer* peer = enet_host_connect(client, &address, 1, 0);
    ENetEvent e;
    // The empty loop still does work: each service call drives the handshake, and the peer can
    // carry packets only after the connect event.
    while (!(enet_host_service(client, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_CONNECT)) {
    }
    std::vector<double> micros;
    for (int i = 0; i < trips + warmup; ++i) {
        const uint64_t payload = i;
        const auto start = Clock::now();
        enet_peer_send(peer, 0,
                       enet_packet_create(&payload, sizeof payload, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(client);
        for (;;) {
            if (enet_host_service(client, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(e.packet);
                break;
            }
        }
        // The first warmup trips are made like the others but not recorded, so start-up effects
        // stay out of the figures.
        if (i >= warmup)
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // The echo thread has to be finished before its host is destroyed, so the flag and the join
    // come first.
    done = true;
    echo.join();
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
    return Summarise(micros);
}

// Measures the remote-call layer without a referee: the server's handler forwards the squares it
// receives and checks no rules. The server is serviced on its own thread, the client on this one.
Figures LayerRelay(int trips, int warmup) {
    RealClock clock;
    Scheduler serverScheduler(clock), clientScheduler(clock);
    net::NetworkLayer server(serverScheduler), client(clientScheduler);
    wire::SceneEndpoints serverScene = wire::AddSceneEndpoints(server);
    wire::SceneEndpoints clientScene = wire::AddSceneEndpoints(client);
    serverScene.gameManager.On<wire::game_manager::MakeServerMove>(
        [&](int32_t a, int32_t b, int32_t c, int32_t d, int32_t r) {
            serverScene.board.Send<wire::board::MakeObserverMove>(GameColor::Black, a, b, c, d, r);
        });
    // A plain int is enough, because its handler runs inside client.Service(), which is called on
    // this thread alone.
    int received = 0;
    clientScene.board.On<wire::board::MakeObserverMove>(
        [&](GameColor, int32_t, int32_t, int32_t, int32_t, int32_t) { ++received; });
    server.StartServer("127.0.0.1", 0);
    std::atomic<bool> done = false;
    // Read before the relay thread starts, so the server's layer is not used from two threads.
    const uint16_t port = server.ServerPort();
    std::thread relay([&] {
        while (!done) {
            server.Service();
            server.WaitForTraffic(0.001);
        }
    });
    client.StartClient("127.0.0.1", port);
    // The arrival of a player object serves as the sign that the connection is ready for calls;
    // the time spent connecting is not measured.
    while (client.PlayerObjects().empty()) {
        client.Service();
        client.WaitForTraffic(0.01);
    }
    std::vector<double> micros;
    for (int i = 0; i < trips + warmup; ++i) {
        const int before = received;
        const auto start = Clock::now();
        // The same squares can be sent every time because no board is behind the handler; the last
        // argument runs through 0 to 99.
        clientScene.gameManager.Send<wire::game_manager::MakeServerMove>(1, 4, 3, 4, i % 100);
        while (received == before) {
            client.Service();
            // Checked again after servicing: an answer that has just arrived must end the trip at
            // once, not sit through another wait that would be counted in its time.
            if (received == before)
                client.WaitForTraffic(0.001);
        }
        if (i >= warmup)
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // The client leaves while the relay thread still services the server; the join then ends that
    // thread before the objects it refers to are destroyed.
    client.StopClient();
    done = true;
    relay.join();
    return Summarise(micros);
}

// One bot inside the benchmark: the same parts chess-bot is made of.
struct Bot {
    // The order of the members matters: later ones are built from earlier ones, and destruction
    // runs in reverse, so players and client go before the squads, AI, network and scheduler they
    // were given.
    RealClock clock;
    Scheduler scheduler{clock};
    net::NetworkLayer network{scheduler};
    GameData gameData;
    wire::SceneEndpoints scene = wire::AddSceneEndpoints(network);
    TaskPool tasks{1};
    std::unique_ptr<AI> ai;
    std::unique_ptr<AIPlayerSquads> squads;
    std::unique_ptr<MatchClient> client;
    std::unique_ptr<PlayerScene> players;

    Bot(uint64_t seed, const std::string& name) {
        LoadGameDataOrExit(gameData);
        gameData.userData.displayName = name;
        gameData.userData.rate = 1500;
        gameData.progressData = gameData.newPlayerProgressData;
        gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        gameData.piecesInSquad = gameData.defaultSquad;
        gameData.piecesInStock = gameData.defaultSquad;
        gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalClient;
        ai = std::make_unique<AI>(gameData, scheduler, tasks, seed);
        squads = std::make_unique<AIPlayerSquads>(*ai);
        MatchClientOptions options;
        options.seed = seed;
        // With no delay before a move, the gaps measured between moves hold no artificial thinking
        // pause.
        options.moveDelaySeconds = 0;
        client = std::make_unique<MatchClient>(gameData, scheduler, scene, options);
        // A bot shows no clocks, so the server's time updates are received and dropped.
        scene.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
            [](int32_t, int32_t, int32_t, int32_t) {});
        // The callback reaches client through this, so client is created first. Only the player
        // object owned by this bot sets its colour; the opponent's is passed over.
        players = std::make_unique<PlayerScene>(PlayerScene{gameData,
                                                            scheduler,
                                                            network,
                                                            squads.get(),
                                                            nullptr,
                                                            nullptr,
                                                            {},
                                                            [this](const Player& p) {
                                                                if (p.Object().IsOwnedHere())
                                                                    client->SetPlayerColor(
                                                                        p.Data().gameColor);
                                                            }});
        Player::InstallFactory(*players);
    }
    // Runs before any member is destroyed, so the connection stops while the objects that handle
    // its calls still exist.
    ~Bot() { network.StopClient(); }
    // The network goes first, so that the frame which follows can act on calls received in the
    // same step.
    void Step() {
        network.Service();
        scheduler.RunFrame();
    }
};

struct ServerFigures {
    Figures relay;
    size_t moves;
    int games;
    long peakKilobytes;
};

// Linux lists the peak resident memory as a line such as "VmHWM:   12345 kB"; cutting the
// six-character label leaves a number that stol reads up to the blank, here 12345. The process
// must still be running, since the line is gone once it has exited. Without a file or line the
// answer is 0.
long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return 0;
}

// Starts chess-match-server on a free port; answers its pid and port (0 when it did not start).
std::pair<pid_t, uint16_t> StartServer(const std::string& program) {
    int out[2];
    if (pipe(out) != 0)
        return {0, 0};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, through which the chosen port is
    // learned.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args{program, "--port", "0", "--address", "127.0.0.1", "--offline"};
    // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
    // list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, a server that exits early makes read return
    // 0 and ends the loop, where an open copy would hold back the end of the stream.
    close(out[1]);
    std::string text;
    char chunk[512];
    uint16_t port = 0;
    // Output may arrive in pieces, so it is gathered until the port can be read. Each wait lasts
    // at most 5 seconds; silence, an error or the end of the stream leaves the port at 0.
    while (spawned && port == 0) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        text.append(chunk, static_cast<size_t>(got));
        const size_t at = text.find("\nlistening ");
        // The closing newline must have arrived too, or a split "40123" could be read as 401. The
        // searched text is 11 characters long with its leading newline, so the number begins at +
        // 11.
        if (at != std::string::npos && text.find('\n', at + 1) != std::string::npos)
            port = static_cast<uint16_t>(std::stoi(text.substr(at + 11)));
    }
    close(out[0]);  // the server's later lines go nowhere
    return {spawned ? pid : 0, port};
}

// Plays each game on a fresh server process until enough gaps are gathered, with 200 games as the
// limit. A server that names no port ends the whole benchmark.
ServerFigures ThroughMatchServer(const std::string& program, size_t wantedMoves) {
    ServerFigures figures{};
    std::vector<double> micros;
    while (micros.size() < wantedMoves && figures.games < 200) {
        const auto [pid, port] = StartServer(program);
        if (port == 0) {
            std::fprintf(stderr, "bench_relay: %s did not start\n", program.c_str());
            std::exit(1);
        }
        ++figures.games;
        {
            // The game number gives each bot a seed of its own: 2 and 3 in the first game, 4 and 5
            // in the second. The enclosing block disconnects both bots before the server is
            // measured and stopped.
            Bot white(figures.games * 2, "A"), black(figures.games * 2 + 1, "B");
            white.network.StartClient("127.0.0.1", port);
            black.network.StartClient("127.0.0.1", port);
            int seen = 0;
            auto last = Clock::now();
            // A game that stalls is left after 60 seconds, and the gaps it has already given are
            // kept.
            const auto deadline = Clock::now() + std::chrono::seconds(60);
            while (!white.client->result() && Clock::now() < deadline) {
                white.Step();
                black.Step();
                if (white.client->movesSeen() != seen) {
                    const auto now = Clock::now();
                    // The first move seen only starts the clock, as its gap would include
                    // connecting and setting up the board. Moves seen in four separate steps
                    // therefore give three samples.
                    if (seen > 0)
                        micros.push_back(
                            std::chrono::duration<double, std::micro>(now - last).count());
                    seen = white.client->movesSeen();
                    last = now;
                }
            }
        }
        // Read before the signal, while the process still has its memory figures; the largest
        // value over the games is kept. Waiting for the exit then reaps the process before another
        // server starts.
        figures.peakKilobytes = std::max(figures.peakKilobytes, PeakKilobytes(pid));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    figures.moves = micros.size();
    figures.relay = micros.empty() ? Figures{0, 0} : Summarise(micros);
    return figures;
}

}  // namespace
}  // namespace chess

int main(int argc, char** argv) {
    using namespace chess;
    // The lower bound of 100 also keeps the match part meaningful, since it asks for a tenth as
    // many moves: 10 at the least, 2000 by default.
    const int trips = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int warmup = 500;
    log::SetSink([](std::string_view) {});
    // ENet has to be initialised before RawEnet creates its hosts.
    if (enet_initialize() != 0)
        return 1;
    const Figures raw = RawEnet(trips, warmup);
    const Figures layer = LayerRelay(trips, warmup);
    // Found from the benchmark's own location, in the bin folder beside the one that holds it, so
    // the working directory does not matter.
    const std::string server = (std::filesystem::canonical("/proc/self/exe").parent_path() / ".." /
                                "bin" / "chess-match-server")
                                   .string();
    const ServerFigures match = ThroughMatchServer(server, static_cast<size_t>(trips) / 10);
    std::printf("round trips on loopback: %d\n", trips);
    std::printf("raw ENet           median %7.1f us   p99 %7.1f us\n", raw.medianMicros,
                raw.p99Micros);
    std::printf("move relay (layer) median %7.1f us   p99 %7.1f us\n", layer.medianMicros,
                layer.p99Micros);
    // The difference of two percentiles, not a percentile of differences: 30.0 us raw and 42.5 us
    // through the layer print as 12.5.
    std::printf("added by the layer at p99: %.1f us\n", layer.p99Micros - raw.p99Micros);
    std::printf("move to move through chess-match-server, two bots (%zu moves, %d games)\n",
                match.moves, match.games);
    std::printf("                   median %7.1f us   p99 %7.1f us\n", match.relay.medianMicros,
                match.relay.p99Micros);
    std::printf("match server peak resident memory: %ld kB\n", match.peakKilobytes);
    return 0;
}
