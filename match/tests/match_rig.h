#pragma once
// A whole match inside one test: a server (network layer, GameManager on the network) and
// headless clients connected over loopback, each with its own manual clock. The players'
// announcements stand in for the player objects: each connection is one MatchPlayer, and a
// stopped connection is the player object stopping on the server.

#include <memory>
#include <vector>

#include "match/game_manager_network.h"
#include "match/match_client.h"
#include "match/tests/match_fakes.h"
#include "platform/net/tests/net_test_support.h"

namespace chess::test {

struct RigClient {
    net::testing::Node node;
    wire::SceneEndpoints endpoints = wire::AddSceneEndpoints(node.net);
    MatchClient client;
    RigClient(const MatchClientOptions& options)
        : client(TestGameData(), node.scheduler, endpoints, options) {}
};

class MatchRig {
  public:
    explicit MatchRig(int mainTime = 10, int reserveTime = 60)
        : endpoints_(wire::AddSceneEndpoints(server.net)),
          host_(endpoints_,
                {[this] {
                     std::vector<MatchPlayer*> list;
                     for (auto& p : players)
                         list.push_back(p.get());
                     return list;
                 },
                 [this](const MatchPlayer& player, GameColor color,
                        const std::optional<std::string>&, int, TutorialStage, bool) {
                     for (size_t i = 0; i < players.size(); ++i)
                         if (players[i].get() == &player)
                             clients[i]->client.SetPlayerColor(color);
                 }},
                [this] { ++quits; }),
          manager(TestGameData(), server.scheduler, host_, nullptr, mainTime, reserveTime) {
        server.net.StartServer("127.0.0.1", 0);
        host_.Attach(manager);
        stopped_ = server.net.connectionStopped.Subscribe([this](net::ConnectionId id) {
            for (auto& p : players)
                if (p->connection == id)
                    manager.OnPlayerStopped(*p);
        });
    }
    ~MatchRig() { host_.Detach(); }

    // Connects one more client and announces its player (squad power `power`).
    RigClient& Join(int power, MatchClientOptions options = {}) {
        clients.push_back(std::make_unique<RigClient>(options));
        RigClient& c = *clients.back();
        c.node.net.StartClient("127.0.0.1", server.net.ServerPort());
        const size_t count = clients.size();
        Pump([&] { return server.net.Connections().size() == count && c.node.net.IsClient(); });
        FakeHost shape;
        MatchPlayer& p = shape.AddPlayer(server.net.Connections()[count - 1], power);
        p.vsAI = options.vsAI;
        p.AIsquad = p.squad;
        p.AIsquadPower = power;
        players.push_back(std::make_unique<MatchPlayer>(p));
        manager.OnNewPlayerConnected();
        return c;
    }
    void StartBoards() {
        for (auto& c : clients)
            c->endpoints.gameManager.Send<wire::game_manager::StartBoardGenerating>();
    }

    // Pumps the network and moves every clock by `step` seconds per round until `done`.
    bool Pump(const std::function<bool()>& done, double step = 0, int rounds = 200000) {
        for (int i = 0; i < rounds; ++i) {
            if (done())
                return true;
            server.net.Service();
            for (auto& c : clients)
                c->node.net.Service();
            if (step > 0) {
                server.scheduler.AdvanceBy(server.clock, step);
                for (auto& c : clients)
                    c->node.scheduler.AdvanceBy(c->node.clock, step);
            }
        }
        return done();
    }
    bool AllEnded() const {
        for (auto& c : clients)
            if (!c->client.result())
                return false;
        return true;
    }

    net::testing::Node server{net::testing::QuickSettings()};
    std::vector<std::unique_ptr<MatchPlayer>> players;
    std::vector<std::unique_ptr<RigClient>> clients;
    int quits = 0;

  private:
    wire::SceneEndpoints endpoints_;
    GameManagerNetwork host_;

  public:
    GameManager manager;

  private:
    net::Subscription stopped_;
};

}  // namespace chess::test
