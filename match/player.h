#pragma once
// Player: the networked object of one client of the match, created by the network layer when
// the client's connection is accepted and owned by that client. The owning client announces
// who plays and with what (name, rating record, shuffled squad, stock, AI squad, tutorial
// stage); the server stores it and raises OnNewPlayerConnected for the referee, then tells
// every client each player's colour, name and rating; the owning client, once told, asks the
// server to start the board. When the object stops, a player who left loses (server), and the
// owning client's match screen shows the defeat by disconnection. On a server that keeps
// seats, a lost connection keeps the player's seat for a while instead, and the owning
// client, reconnected, takes it back with its key on its new object (ReclaimSeat).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "match/connection_gate.h"
#include "match/game_manager_network.h"
#include "match/match_player.h"
#include "match/player_admission.h"
#include "match/wire/remote_calls.h"
#include "platform/net/network_layer.h"
#include "platform/net/signal.h"
#include "platform/random/random.h"
#include "platform/schedule/scheduler.h"

namespace chess {

// What the player object needs of the match screen (there is none in the headless programs).
class PlayerScreen {
  public:
    virtual ~PlayerScreen() = default;
    virtual void SetNeedTutorialRestart() = 0;  // SceneManager.isNeedTutorialRestart
    virtual void Disconnected() = 0;            // SceneManager.Disconnected()
};

// The AI's squad functions, which the owning client uses for its announcement.
class PlayerSquads {
  public:
    virtual ~PlayerSquads() = default;
    virtual std::vector<PieceType> AISquad(const std::vector<PieceType>& stock) = 0;
    virtual int SquadPower(const std::vector<PieceType>& squad) const = 0;
};

class Player;

// The seat of this client's player on a server that keeps seats for lost connections: its key
// and how long the server keeps it. It outlives the player objects: after a lost connection
// the next owned object asks for the seat back with it instead of announcing a new player.
struct PlayerSeat {
    std::string key;  // empty: no seat (yet)
    int graceSeconds = 0;
};

// What every player object of one process shares, set up with the scene. It must outlive the
// player objects: stop the network layer's client and server before it goes.
struct PlayerScene {
    GameData& gameData;  // read on the owning client only
    Scheduler& scheduler;
    net::NetworkLayer& network;
    PlayerSquads* squads = nullptr;        // needed where a client owns a player object
    PlayerScreen* screen = nullptr;        // the match screen, if there is one
    PlayerAdmission* admission = nullptr;  // null: every announced player counts at once
    // The referee, when a player object that counted for the match stops on the server
    // (`connectionLost`: its client stopped answering rather than leaving).
    std::function<void(const MatchPlayer&, bool connectionLost)> onStoppedOnServer;
    // A client, when the server has told it a player's colour, name and rating.
    std::function<void(const Player&)> onSynced;
    // The match server's gate: connections of refused players and of players who come too
    // late go. Null: every connection stays.
    ConnectionGate* gate = nullptr;
    // Server: the referee's answer to a connection that asks for a seat back, and its word,
    // once the player counts again, to send that player the match. Null: no seat is kept.
    std::function<std::optional<GameManager::SeatReclaim>(net::ConnectionId, const std::string&)>
        reclaimSeat{};
    std::function<void(const MatchPlayer&)> onSeatReclaimed{};
    // Client: where this client keeps its seat (null: it never asks for one back), and what
    // the program does when the owning client's connection is lost in a normal match while it
    // holds one: true when it tries to reconnect, so that no defeat is shown yet.
    PlayerSeat* seat = nullptr;
    std::function<bool()> reconnect{};
    // Client: the seed of the squad's order in the announcement. Null: the clock's low 16 tick
    // bits, so that each game places the squad anew.
    std::function<uint64_t()> squadOrderSeed{};
};

class Player final : public net::NetBehaviour {
  public:
    // Raised on the server each time a player object has stored its client's data (one
    // process-wide event, whatever the number of player objects).
    static net::Signal<>& OnNewPlayerConnected();

    // Makes every player object of `scene.network` a Player.
    static void InstallFactory(PlayerScene& scene);
    // The referee's view of the player objects, for GameManagerNetwork.
    static GameManagerNetwork::PlayerLink Link(net::NetworkLayer& network);

    Player(net::NetObject& object, PlayerScene& scene);

    void OnStartClient() override;
    void OnStopServer() override;
    void OnStopClient() override;

    // The announced data and the colour (on the server: as admitted).
    const MatchPlayer& Data() const { return data_; }
    bool IsSynced() const { return isSynced_; }
    // True on the server once the player counts for the match.
    bool IsAdmitted() const { return admitted_; }
    net::NetObject& Object() const { return object_; }

    // Each kind, in the map's order, as many times as its count (counts below 1 give nothing).
    static std::vector<PieceType> SquadAsList(const PiecesAmount& squadAsDictionary);
    // Shuffles in place with a generator seeded from the clock's low 16 tick bits.
    template <typename T>
    static std::vector<T>& Shuffle(std::vector<T>& list) {
        Random random(TickSeed16());
        return chess::Shuffle(list, random);
    }

  private:
    void AnnounceFromOwningClient();
    void CheckForSync();
    void InitializeOnServer(const net::CallContext& context,
                            const wire::player::InitializeOnServer::Args& args);
    void ReclaimSeatOnServer(const net::CallContext& context, const std::string& seatKey);

    net::NetObject& object_;
    PlayerScene& scene_;
    net::Endpoint<wire::player::Calls>& endpoint_;
    MatchPlayer data_;
    bool isSynced_ = false;
    bool announced_ = false;
    bool admitted_ = false;
    RoutineGroup routines_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chess
