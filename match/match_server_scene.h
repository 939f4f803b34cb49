#pragma once
// The scene "GamePlay" of a headless match server, without a window: the scene's networked
// objects, the referee (GameManager) on them, one Player per connection, the admission of
// players (by the backend's word on a hosted server), the gate that keeps the server to its
// one match, and the AI, whose side the server plays itself in a match against the AI. The network
// layer, the scheduler and the backend belong to the program; the scene stops the layer's server
// part when it goes, so the player objects stop first.

#include <functional>
#include <optional>

#include "data/game_data.h"
#include "match/connection_gate.h"
#include "match/game_manager.h"
#include "match/game_manager_network.h"
#include "match/match_backend.h"
#include "match/player.h"
#include "match/player_admission.h"
#include "match/server_ai.h"
#include "platform/net/network_layer.h"
#include "platform/schedule/scheduler.h"

namespace chess {

struct MatchServerSceneSettings {
    int mainTime = 10;
    int reserveTime = 60;
    bool aiThinkingPause = true;
    // How long the seat of a player whose connection is lost is kept (0: the side loses at once).
    int reconnectSeconds = 20;
    GateSettings gate;
};

class MatchServerScene {
  public:
    // `backend` null: nothing is stored and every announced player is admitted as it is.
    MatchServerScene(GameData& gameData, Scheduler& scheduler, net::NetworkLayer& network,
                     MatchBackend* backend, const MatchServerSceneSettings& settings);
    ~MatchServerScene();
    MatchServerScene(const MatchServerScene&) = delete;
    MatchServerScene& operator=(const MatchServerScene&) = delete;

    GameManager& Manager() { return manager_; }
    ServerAI& AI() { return ai_; }
    ConnectionGate& Gate() { return gate_; }
    // The players who count for the match, in listing order.
    std::vector<MatchPlayer*> Players() { return host_.Players(); }
    // The referee asked the process to end (a minute after the end of the game).
    bool HasQuit() const { return quit_; }
    // Runs once the game has ended and its players were told (the process lingers a minute).
    void OnGameEnded(std::function<void()> ended) { gameEnded_ = std::move(ended); }

  private:
    net::NetworkLayer& network_;
    wire::SceneEndpoints endpoints_;
    PlayerAdmission admission_;
    bool quit_ = false;
    std::function<void()> gameEnded_;
    GameManagerNetwork host_;
    ServerAI ai_;
    GameManager manager_;
    ConnectionGate gate_;
    PlayerScene players_;
    net::Subscription connected_;
};

}  // namespace chess
