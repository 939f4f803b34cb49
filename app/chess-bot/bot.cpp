#include "app/chess-bot/bot.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "data/game_data_loader.h"
#include "match/ai_player_squads.h"
#include "match/client_server_manager.h"
#include "match/match_client.h"
#include "match/player.h"
#include "match/wire/remote_calls.h"
#include "platform/log/log.h"
#include "platform/net/client_reconnect.h"
#include "platform/net/network_layer.h"
#include "platform/net/run_loop.h"
#include "platform/random/random.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/tasks/task_pool.h"

namespace chess::bot {

namespace {

// The bot's player: its name, rating and squad; a new player's rating record; no tutorial.
void FillPlayer(const BotOptions& options, GameData& g) {
    g.userData.displayName = options.name;
    g.userData.rate = options.rate;
    g.progressData = g.newPlayerProgressData;
    g.mainData.tutorialStage = TutorialStage::TutorialPassed;
    if (!options.squad.empty()) {
        g.piecesInSquad = PiecesAmount{};
        for (PieceType kind : options.squad)
            ++g.piecesInSquad.pieceTypeAmount[kind];
    } else {
        g.piecesInSquad = g.defaultSquad;
    }
    g.piecesInStock = g.piecesInSquad;
    GamePlayParameters& p = g.gamePlayParameters;
    p.multiplayerMode = options.mode;
    p.address = options.host;
    p.port = options.port;
    p.sessionID = options.sessionId;
    p.vsFriend = options.vsFriend;
    g.userData.backendId = options.accountId;
}

// " 1.25 0.80 ...": each own move's relay round trip in milliseconds, for a load run to
// gather.
std::string RoundTripsText(const std::vector<double>& seconds) {
    std::string text;
    char entry[32];
    for (const double s : seconds) {
        std::snprintf(entry, sizeof(entry), " %.2f", s * 1000.0);
        text += entry;
    }
    return text;
}

// Messages of 1 to 64 random bytes, as a broken or hostile client sends them.
void SendGarbage(net::NetworkLayer& network, Random& random, int count) {
    constexpr int kMaxBytes = 64;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes(static_cast<size_t>(random.Range(1, kMaxBytes + 1)));
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random.Range(0, 256));
        network.SendBytesToServer(bytes);
    }
    log::Debug("Garbage sent: " + std::to_string(count));
}

}  // namespace

int RunBot(const BotOptions& options) {
    GameData gameData;
    LoadGameDataOrExit(gameData);
    FillPlayer(options, gameData);

    RealClock clock;
    Scheduler scheduler(clock);
    net::NetworkLayer network(scheduler);
    const wire::SceneEndpoints scene = wire::AddSceneEndpoints(network);
    TaskPool tasks(1);
    AI ai(gameData, scheduler, tasks, options.seed);
    AIPlayerSquads squads(ai);
    // The bot's own moves, when the AI chooses them: a second AI, for the bot's side.
    std::optional<AI> ownAI;
    if (options.playAI)
        ownAI.emplace(gameData, scheduler, tasks, options.seed + 1);
    // Against the AI (GlobalvsAI) the match server plays the AI's side: the bot plays only its
    // own, and its AI serves only the announcement's AI squad.
    MatchClientOptions clientOptions;
    clientOptions.seed = options.seed;
    clientOptions.cheat = options.cheat;
    clientOptions.isStopMoving = options.isStopMoving;
    clientOptions.quitAfterMoves = options.quitAfterMoves;
    clientOptions.floodCopies = options.floodCopies;
    clientOptions.ownAI = ownAI ? &*ownAI : nullptr;
    clientOptions.ownAIDepth = options.searchDepth;
    clientOptions.script = options.script;
    MatchClient client(gameData, scheduler, scene, clientOptions);

    Random garbage(options.seed + 2);
    if (options.garbagePerMove > 0) {
        client.onOwnMoveSent = [&] { SendGarbage(network, garbage, options.garbagePerMove); };
    }

    bool finished = false;
    std::optional<MatchResult> result;
    client.onGameEnd = [&](const MatchResult& r) {
        result = r;
        finished = true;
    };
    PlayerScene players{
        gameData, scheduler, network, &squads, nullptr, nullptr, {}, [&client](const Player& p) {
            if (!p.Object().IsOwnedHere())
                return;
            client.SetPlayerColor(p.Data().gameColor);
            log::Debug("color " + std::string(ToName(p.Data().gameColor)));
        }};
    // A lost connection in a match whose seat the server keeps: the bot comes back to it.
    PlayerSeat seat;
    net::ClientReconnect reconnect(scheduler, network);
    players.seat = &seat;
    // Like its moves, the squad's order follows the seed, so a bot's game can be played again.
    players.squadOrderSeed = [&options] { return options.seed; };
    players.reconnect = [&] {
        if (finished || client.result())
            return false;
        if (!reconnect.IsTrying())
            reconnect.Begin(gameData.gamePlayParameters.address, gameData.gamePlayParameters.port,
                            seat.graceSeconds + net::ClientReconnect::kGraceMarginSeconds);
        return true;
    };
    client.onResumed = [&reconnect] { reconnect.Done(); };
    const net::Subscription gaveUp = reconnect.gaveUp.Subscribe([&] { finished = true; });
    Player::InstallFactory(players);
    const net::Subscription stopped = network.clientStopped.Subscribe([&] {
        if (!reconnect.IsTrying())
            finished = true;
    });
    // The clock and the draw offers are the match screen's; a bot does not show them.
    scene.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
        [](int32_t, int32_t, int32_t, int32_t) {});
    scene.sceneManager.On<wire::scene_manager::OfferDrawObserver>([] {});
    scene.sceneManager.On<wire::scene_manager::MakeDefaultDrawStatusObserver>([] {});
    const RoutineHandle timeout = scheduler.After(options.maxSeconds, [&] {
        log::Debug("time is up");
        finished = true;
    });
    ClientServerManager clientServerManager(gameData.gamePlayParameters, network, false);

    // The client starts on the layer's ready event; one that could not start (an unknown
    // address) raises no stop, so the bot ends here.
    bool isReady = false;
    const net::Subscription ready = network.ready.Subscribe([&] { isReady = true; });
    net::RunMainLoop(scheduler, network, [&] {
        if (isReady && !finished && !network.IsClient() && !network.IsClientConnecting() &&
            !reconnect.IsTrying()) {
            log::Debug("connection failed");
            finished = true;
        }
        if (client.WantsToQuit() && !finished) {
            log::Debug("quitting");
            finished = true;
        }
        if (client.HasFailed())
            finished = true;
        return !finished;
    });
    network.StopClient();
    if (client.HasFailed())
        return 1;
    if (!result) {
        log::Debug("no result");
        return 1;
    }
    log::Debug("moves " + std::to_string(client.movesSeen()));
    log::Debug("relay round trips ms" + RoundTripsText(client.relayRoundTrips()));
    log::Debug("result " + std::string(ToName(result->loseColor)) + " " +
               std::string(ToName(result->gameEndReason)));
    return 0;
}

}  // namespace chess::bot
