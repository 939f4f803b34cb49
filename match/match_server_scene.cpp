/*
 * Assembles one hosted match on a network layer: the referee manager_, its host, the AI, the
 * admission of players and the gate before them. The parts reach each other through callbacks that
 * capture this scene, so a player's stop or return to a seat ends up in manager_.
 */
#include "match/match_server_scene.h"

namespace chess {

MatchServerScene::MatchServerScene(GameData& gameData, Scheduler& scheduler,
                                   net::NetworkLayer& network, MatchBackend* backend,
                                   const MatchServerSceneSettings& settings)
    : network_(network),
      endpoints_(wire::AddSceneEndpoints(network)),
      // An account that stored nothing yet counts with a new account's record and squad; a
      // hosted server checks squads by its own balance values.
      admission_(backend,
                 NewPlayerRecord{gameData.newPlayerProgressData, gameData.startRate,
                                 gameData.newPlayerSquad, gameData.newPlayerStock},
                 &gameData),
      host_(
          endpoints_, Player::Link(network), [this] { quit_ = true; },
          [this] {
              if (gameEnded_)
                  gameEnded_();
          }),
      ai_(gameData, scheduler, ClockSeed(), settings.aiThinkingPause),
      manager_(gameData, scheduler, host_, backend, settings.mainTime, settings.reserveTime),
      gate_(scheduler, network, settings.gate,
            [this](const MatchPlayer* candidate) {
                return MatchClosedReason(manager_.isGameEnded(), host_.Players(), candidate,
                                         manager_.AreSeatsKept());
            }),
      players_{gameData,
               scheduler,
               network,
               nullptr,
               nullptr,
               &admission_,
               [this](const MatchPlayer& p, bool lost) { manager_.OnPlayerStopped(p, lost); },
               {},
               &gate_,
               [this](net::ConnectionId connection, const std::string& key) {
                   return manager_.ReclaimSeat(connection, key);
               },
               [this](const MatchPlayer& p) { manager_.OnSeatReclaimed(p); }} {
    manager_.SetReconnectSeconds(settings.reconnectSeconds);
    // manager_ is built with host_, so host_ can learn of manager_ only now. The factory is
    // installed after this, so players it creates meet a referee that is fully connected.
    host_.Attach(manager_);
    manager_.PlayAIOnServer(ai_);
    Player::InstallFactory(players_);
    connected_ =
        Player::OnNewPlayerConnected().Subscribe([this] { manager_.OnNewPlayerConnected(); });
}

MatchServerScene::~MatchServerScene() {
    // The server stops while host_ is still attached, so calls raised by the stop can still reach
    // manager_. The network layer belongs to the caller, so the factory, whose callbacks point
    // into this scene, is taken out before the members go.
    network_.StopServer();
    network_.SetPlayerFactory({});
    host_.Detach();
}

}  // namespace chess
