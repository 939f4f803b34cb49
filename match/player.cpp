/*
 * Carries one client's player through joining, counting and leaving the match, with the same class
 * at work on both ends. The owning client either asks for its kept seat or announces itself, and
 * the server takes one such request per object, consults the gate and the admission, and then sets
 * admitted_, which makes the player visible through Link. The server's later answer sets isSynced_
 * on the clients, and the owner, which polls for it, asks the game manager for the board. data_ is
 * the record all these steps share, and its address is how Link recognises a player.
 */
#include "match/player.h"

#include "platform/log/log.h"

namespace chess {

namespace pl = wire::player;

namespace {
constexpr double kSyncCheckSeconds = 0.1;

// The records keep "none" as an empty text; on the wire it is null.
net::NullableString NullWhenEmpty(const std::string& text) {
    return text.empty() ? net::NullableString{} : net::NullableString{text};
}
}  // namespace

// Created on first use, so subscribers need not care about the order in which static objects are
// set up.
net::Signal<>& Player::OnNewPlayerConnected() {
    static net::Signal<> event;
    return event;
}

// The factory keeps a reference to `scene` and hands it to each new Player, so the scene must stay
// alive while the network layer can still create objects.
void Player::InstallFactory(PlayerScene& scene) {
    scene.network.SetPlayerFactory([&scene](net::NetObject& object) {
        object.AddBehaviour(std::make_unique<Player>(object, scene));
    });
}

GameManagerNetwork::PlayerLink Player::Link(net::NetworkLayer& network) {
    GameManagerNetwork::PlayerLink link;
    // Players still waiting for admission, or refused, have an object too; admitted_ keeps them
    // out of the referee's list. The pointers lead into the Player objects and are good only while
    // those exist.
    link.players = [&network] {
        std::vector<MatchPlayer*> players;
        for (net::NetObject* object : network.PlayerObjects())
            if (Player* p = object->FindBehaviour<Player>(); p && p->admitted_)
                players.push_back(&p->data_);
        return players;
    };
    // The player is found by the address of its record, so the caller must pass a reference
    // obtained from `players`; a copy matches no object and nothing is sent. The key goes to that
    // player's connection alone, as whoever holds it can ask for the seat.
    link.seatObserver = [&network](const MatchPlayer& player, const std::string& seatKey,
                                   int graceSeconds) {
        for (net::NetObject* object : network.PlayerObjects())
            if (Player* p = object->FindBehaviour<Player>(); p && &p->data_ == &player)
                p->endpoint_.SendTo<pl::SeatObserver>(player.connection,
                                                      net::NullableString{seatKey}, graceSeconds);
    };
    // Found by address as above, but sent to all observers, because each client needs the colour
    // and name of both sides.
    link.initializeInitInfoOnObserver = [&network](const MatchPlayer& player, GameColor color,
                                                   const std::optional<std::string>& name, int rate,
                                                   TutorialStage stage, bool vsAI) {
        for (net::NetObject* object : network.PlayerObjects())
            if (Player* p = object->FindBehaviour<Player>(); p && &p->data_ == &player)
                p->endpoint_.Send<pl::InitializeInitInfoOnObserver>(color, name, rate, stage, vsAI);
    };
    return link;
}

// The handlers are registered here, before the start hooks can send or receive anything. They
// capture `this`, and an object without an owner leaves data_.connection at its default.
Player::Player(net::NetObject& object, PlayerScene& scene)
    : object_(object), scene_(scene), endpoint_(object.Add<pl::Calls>()) {
    if (object.Owner())
        data_.connection = *object.Owner();
    endpoint_.On<pl::InitializeOnServer>(
        [this](const net::CallContext& context, const auto&... args) {
            InitializeOnServer(context, pl::InitializeOnServer::Args(args...));
        });
    // Runs on the clients. Setting isSynced_ is what ends the wait in CheckForSync, so the data is
    // stored before it.
    endpoint_.On<pl::InitializeInitInfoOnObserver>(
        [this](GameColor color, const net::NullableString& name, int32_t rate, TutorialStage stage,
               bool vsAI) {
            data_.gameColor = color;
            data_.playerName = name;
            data_.gameEndPlayerInfo.rate = rate;
            data_.tutorialStage = stage;
            data_.vsAI = vsAI;
            isSynced_ = true;
            if (scene_.onSynced)
                scene_.onSynced(*this);
        });
    // Starts a new round of waiting: the flag is cleared on every client's copy, but only the
    // owner polls, so that the board is requested by one object per client.
    endpoint_.On<pl::StartSyncCheckObserver>([this] {
        isSynced_ = false;
        if (object_.IsOwnedHere())
            CheckForSync();
    });
    // An absent key or a grace time of 0 or less leaves the seat as it was, and so does a message
    // about another client's player.
    endpoint_.On<pl::SeatObserver>([this](const net::NullableString& key, int32_t graceSeconds) {
        if (!object_.IsOwnedHere() || !scene_.seat || !key || graceSeconds <= 0)
            return;
        scene_.seat->key = *key;
        scene_.seat->graceSeconds = graceSeconds;
    });
    endpoint_.On<pl::ReclaimSeat>(
        [this](const net::CallContext& context, const net::NullableString& key) {
            ReclaimSeatOnServer(context, key.value_or(""));
        });
}

// A client sends one of the two requests, never both, since the server takes a single one per
// object.
void Player::OnStartClient() {
    if (!object_.IsOwnedHere())
        return;
    // Back after a lost connection: the seat, not a new player.
    if (scene_.seat && !scene_.seat->key.empty()) {
        log::Debug("Asking for the seat back");
        endpoint_.Send<pl::ReclaimSeat>(net::NullableString{scene_.seat->key});
        return;
    }
    AnnounceFromOwningClient();
}

void Player::ReclaimSeatOnServer(const net::CallContext& context, const std::string& seatKey) {
    if (!context.senderOwnsObject) {
        log::Debug("ReclaimSeat refused: connection " + std::to_string(context.sender) +
                   " does not own the player object");
        return;
    }
    if (announced_) {
        log::Debug("ReclaimSeat refused: the player has announced itself already");
        return;
    }
    // Set before the outcome is known, so a refused key cannot be followed by another try or by an
    // announcement on the same object.
    announced_ = true;
    if (scene_.gate)
        scene_.gate->OnReclaiming(data_.connection);
    std::optional<GameManager::SeatReclaim> reclaim;
    if (scene_.reclaimSeat)
        reclaim = scene_.reclaimSeat(data_.connection, seatKey);
    if (!reclaim) {
        if (scene_.gate)
            scene_.gate->OnRefused(data_.connection, "the seat was refused");
        return;
    }
    // A connection that still holds the seat (its loss not noticed here yet) goes first.
    if (reclaim->replaced)
        scene_.network.DropConnection(*reclaim->replaced, "its player came back on a new one");
    // The kept record replaces this object's data as a whole, and admitted_ puts it back in the
    // list of Link. Both must be done before onSeatReclaimed, whose messages to this player are
    // addressed through that record.
    data_ = std::move(reclaim->player);
    admitted_ = true;
    if (scene_.onSeatReclaimed)
        scene_.onSeatReclaimed(data_);
}

void Player::AnnounceFromOwningClient() {
    // 1. Not synchronised yet; the AI's squad functions serve the announcement.
    isSynced_ = false;
    if (!scene_.squads) {
        log::Debug("Player: no AI squad functions on this client");
        return;
    }
    const GameData& g = scene_.gameData;
    // 2. Against the AI in either of its modes.
    const MultiplayerMode mode = g.gamePlayParameters.multiplayerMode;
    data_.vsAI = mode == MultiplayerMode::GlobalvsAI || mode == MultiplayerMode::LocalvsAI;
    // 3. The rating record and the rating cap.
    GameEndPlayerInfo& info = data_.gameEndPlayerInfo;
    info.rate = g.userData.rate;
    info.backendID = NullWhenEmpty(g.userData.backendId);
    info.extraRatingInfo = g.progressData.extraRatingInfo;
    info.multiplier = g.progressData.multiplier;
    info.battlePassPoints = g.progressData.battlePassPoints;
    info.wins = g.userData.wins;
    info.losses = g.userData.losses;
    data_.rateLimit = g.gamePlayParameters.rateLimit;
    // 4. The squad in a fresh order (the order the board places it), the whole stock.
    data_.squad = SquadAsList(g.piecesInSquad);
    // A seed source gives a repeatable order; otherwise the member Shuffle seeds itself from the
    // clock. The qualified call is needed because the plain name would find that member, which
    // takes no generator.
    if (scene_.squadOrderSeed) {
        Random random(scene_.squadOrderSeed());
        chess::Shuffle(data_.squad, random);
    } else {
        Shuffle(data_.squad);
    }
    data_.stock = SquadAsList(g.piecesInStock);
    data_.squadPower = scene_.squads->SquadPower(data_.squad);
    data_.tutorialStage = g.mainData.tutorialStage;
    // 5. The AI's squad, against the AI.
    if (data_.vsAI) {
        // Chosen from the whole stock, so it has to come after step 4. Without an AI match the
        // list stays empty and is sent that way.
        data_.AIsquad = scene_.squads->AISquad(data_.stock);
        data_.AIsquadPower = scene_.squads->SquadPower(data_.AIsquad);
    }
    // 6. The announcement, then 7. the wait for the server's answer.
    endpoint_.Send<pl::InitializeOnServer>(
        net::NullableString{g.userData.displayName}, g.gamePlayParameters.rateLimit,
        g.gamePlayParameters.vsFriend, data_.vsAI, NullWhenEmpty(g.gamePlayParameters.sessionID),
        data_.squad, data_.AIsquad, data_.stock, data_.squadPower, data_.AIsquadPower, info,
        data_.tutorialStage);
    CheckForSync();
}

// Waits until the server has told this client about its player, then asks the game manager to
// generate the board. `step` returns the delay until its next run, or nothing when it is finished.
void Player::CheckForSync() {
    auto step = [this]() -> std::optional<double> {
        if (!isSynced_)
            return kSyncCheckSeconds;
        if (net::NetObject* gm = scene_.network.FindObject(wire::kGameManagerObject))
            if (auto* endpoint = gm->Find<wire::game_manager::Calls>())
                endpoint->Send<wire::game_manager::StartBoardGenerating>();
        return std::nullopt;
    };
    // The first check is made at once: if the flag is set already, the request goes out here and
    // no routine is started.
    if (!step())
        return;
    // The routine captures `this`; keeping it in routines_ lets the stop hooks end it before the
    // object goes.
    routines_.Add(scene_.scheduler.Start(kSyncCheckSeconds, step));
}

// The server's side of the announcement: it stores what the client sent, then leaves it to the
// admission whether the player counts. Until `counted` has run with a player, the data is held but
// not listed.
void Player::InitializeOnServer(const net::CallContext& context,
                                const pl::InitializeOnServer::Args& args) {
    // A client speaks for its own player object only.
    if (!context.senderOwnsObject) {
        log::Debug("InitializeOnServer refused: connection " + std::to_string(context.sender) +
                   " does not own the player object");
        return;
    }
    if (announced_) {
        log::Debug("InitializeOnServer refused: the player has announced itself already");
        return;
    }
    // Set before the gate and the admission are asked, so a second announcement cannot slip in
    // while the backend's answer is pending.
    announced_ = true;
    if (scene_.gate && !scene_.gate->OnAnnounced(data_.connection)) {
        log::Debug("InitializeOnServer refused: the match takes no new player");
        return;
    }
    // Unpacked by position, in the order AnnounceFromOwningClient sends. squad, AIsquad and stock
    // have the same type, so a swap would still compile and mix up the lists.
    const auto& [name, rateLimit, vsFriend, vsAI, sessionID, squad, AIsquad, stock, squadPower,
                 AIsquadPower, gameEndPlayerInfo, tutorialStage] = args;
    data_.playerName = name;
    data_.rateLimit = rateLimit;
    data_.vsFriend = vsFriend;
    data_.vsAI = vsAI;
    data_.sessionID = sessionID;
    data_.tutorialStage = tutorialStage;
    // In a process that is both, the owning client has filled the lists already; the received
    // entries follow its own.
    data_.squad.insert(data_.squad.end(), squad.begin(), squad.end());
    data_.stock.insert(data_.stock.end(), stock.begin(), stock.end());
    data_.AIsquad.insert(data_.AIsquad.end(), AIsquad.begin(), AIsquad.end());
    data_.squadPower = squadPower;
    data_.AIsquadPower = AIsquadPower;
    data_.gameEndPlayerInfo = gameEndPlayerInfo;
    // May run long after this call returns, when the backend has answered. The weak pointer tells
    // whether this Player still exists and is tested first, because object_ may not be touched
    // otherwise; a player whose object has stopped on the server in the meantime is ignored.
    auto counted = [this,
                    alive = std::weak_ptr<bool>(alive_)](std::optional<MatchPlayer> admitted) {
        if (!alive.lock() || !object_.IsRunningOnServer())
            return;
        if (!admitted) {
            if (scene_.gate)
                scene_.gate->OnRefused(data_.connection, "the player was refused");
            return;
        }
        // The gate is asked a second time, now with the admitted record, as the match may have
        // changed during the wait.
        if (scene_.gate && !scene_.gate->MayCount(*admitted))
            return;
        // The record and the flag come before the event, so that a listener which lists the
        // players finds this one among them.
        data_ = std::move(*admitted);
        admitted_ = true;
        OnNewPlayerConnected().Raise();
    };
    // Admit works on its own copy and its result replaces data_ in `counted`. Without an admission
    // the same callback runs immediately with the announced data.
    if (scene_.admission)
        scene_.admission->Admit(data_, counted);
    else
        counted(data_);
}

// A player who was never admitted leaves without the referee hearing of it. For the others the
// second argument separates a lost connection, whose seat may be kept, from a deliberate leave.
void Player::OnStopServer() {
    routines_.StopAll();
    if (admitted_ && scene_.onStoppedOnServer)
        scene_.onStoppedOnServer(data_, object_.IsConnectionLost());
}

void Player::OnStopClient() {
    routines_.StopAll();
    // 1. A tutorial board returns to the menu at the next connection check.
    if (data_.tutorialStage != TutorialStage::TutorialPassed && scene_.screen)
        scene_.screen->SetNeedTutorialRestart();
    // 2. The owner of a normal match sees the defeat by disconnection, unless it holds a seat
    // the server keeps and its program tries to come back to it.
    if (!object_.IsOwnedHere() || data_.tutorialStage != TutorialStage::TutorialPassed)
        return;
    // reconnect comes last in the chain because the call itself has the program try to return; it
    // is made only with a seat in hand. If it answers false, the defeat is shown as usual.
    if (scene_.seat && !scene_.seat->key.empty() && scene_.reconnect && scene_.reconnect())
        return;
    if (scene_.screen)
        scene_.screen->Disconnected();
}

std::vector<PieceType> Player::SquadAsList(const PiecesAmount& squadAsDictionary) {
    std::vector<PieceType> list;
    for (const auto& [kind, count] : squadAsDictionary.pieceTypeAmount)
        for (int i = 0; i < count; ++i)
            list.push_back(kind);
    return list;
}

}  // namespace chess
