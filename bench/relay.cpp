// Round trips on loopback, in one run: raw ENet (a reliable 8-byte packet echoed by a bare
// ENet host) beside a move relayed through the network layer (a client's MakeServerMove,
// answered by the server with MakeObserverMove, the way the match server relays every move).
// Each side services its own host on its own thread. Prints the median and the 99th percentile.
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

#include "match/wire/remote_calls.h"
#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess {
namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double medianMicros;
    double p99Micros;
};

Figures Summarise(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2],
            micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

Figures RawEnet(int trips, int warmup) {
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
    enet_socket_get_address(server->socket, &address);
    std::atomic<bool> done = false;
    std::thread echo([&] {
        ENetEvent e;
        while (!done) {
            if (enet_host_service(server, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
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
        if (i >= warmup)
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    done = true;
    echo.join();
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(client);
    enet_host_destroy(server);
    return Summarise(micros);
}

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
    int received = 0;
    clientScene.board.On<wire::board::MakeObserverMove>(
        [&](GameColor, int32_t, int32_t, int32_t, int32_t, int32_t) { ++received; });
    server.StartServer("127.0.0.1", 0);
    std::atomic<bool> done = false;
    const uint16_t port = server.ServerPort();
    std::thread relay([&] {
        while (!done) {
            server.Service();
            server.WaitForTraffic(0.001);
        }
    });
    client.StartClient("127.0.0.1", port);
    while (client.PlayerObjects().empty()) {
        client.Service();
        client.WaitForTraffic(0.01);
    }
    std::vector<double> micros;
    for (int i = 0; i < trips + warmup; ++i) {
        const int before = received;
        const auto start = Clock::now();
        clientScene.gameManager.Send<wire::game_manager::MakeServerMove>(1, 4, 3, 4, i % 100);
        while (received == before) {
            client.Service();
            if (received == before)
                client.WaitForTraffic(0.001);
        }
        if (i >= warmup)
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    client.StopClient();
    done = true;
    relay.join();
    return Summarise(micros);
}

}  // namespace
}  // namespace chess

int main(int argc, char** argv) {
    using namespace chess;
    const int trips = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const int warmup = 500;
    log::SetSink([](std::string_view) {});
    if (enet_initialize() != 0)
        return 1;
    const Figures raw = RawEnet(trips, warmup);
    const Figures layer = LayerRelay(trips, warmup);
    std::printf("round trips on loopback: %d\n", trips);
    std::printf("raw ENet           median %7.1f us   p99 %7.1f us\n", raw.medianMicros,
                raw.p99Micros);
    std::printf("move relay (layer) median %7.1f us   p99 %7.1f us\n", layer.medianMicros,
                layer.p99Micros);
    std::printf("added by the layer at p99: %.1f us\n", layer.p99Micros - raw.p99Micros);
    return 0;
}
