/*
 * Builds one match for each load of the scene and joins its parts: network, board, AI, screen and,
 * in the in-app modes, the referee. Moves, draw offers and the end of the game leave as messages
 * through endpoints_.gameManager; what the server decides comes back through the handlers of
 * WireCalls, which pass it to the board, the AI or the screen. That route is the same when the
 * server runs inside the app. The parts call back into the match object, which keeps
 * isBoardBuilt_, myPlayer_ and myColor_ for them. Handlers must be in place before StartClient,
 * the constructor's last step.
 */
#include "match_screen/game_play_scene.h"

#include <optional>

#include "ai/ai.h"
#include "board/board.h"
#include "match/ai_player_squads.h"
#include "match/client_server_manager.h"
#include "match/game_manager.h"
#include "match/game_manager_network.h"
#include "match/game_recorder.h"
#include "match/player.h"
#include "match/player_admission.h"
#include "match/resume_receiver.h"
#include "match/wire/remote_calls.h"
#include "match_screen/scene_backend_guard.h"
#include "match_screen/scene_manager.h"
#include "platform/l10n/locales.h"
#include "platform/log/log.h"
#include "platform/net/client_reconnect.h"
#include "platform/net/network_layer.h"
#include "platform/net/network_pump.h"
#include "platform/tasks/task_pool.h"

namespace chess {

namespace {

namespace gm = wire::game_manager;

// A match against the AI or a tutorial board needs no port of its own: its client runs inside
// its server, so any free port will do and two apps on one machine do not collide.
net::NetSettings NetSettingsFor(MultiplayerMode mode) {
    // LocalvsAI alone gets port 0; LocalHost and LocalServer keep the default port of NetSettings,
    // although their server runs in the app too.
    net::NetSettings settings;
    if (mode == MultiplayerMode::LocalvsAI)
        settings.port = 0;
    return settings;
}

// Decides whether host_, recorder_ and manager_ exist at all. Where it is false they stay empty,
// so code that can run in both cases tests them first.
bool IsInAppServerMode(MultiplayerMode mode) {
    return mode == MultiplayerMode::LocalvsAI || mode == MultiplayerMode::LocalHost ||
           mode == MultiplayerMode::LocalServer;
}

// One match: everything the scene owns, in the order it is built and the reverse of the order it
// goes.
class GamePlayMatch final : public SceneMatchLink,
                            public SceneAI,
                            public SceneDevice,
                            public AIMatch,
                            public PlayerScreen {
  public:
    // The initializers run in the order the members are declared, not the order written here, and
    // several take a reference to an earlier one: endpoints_ needs network_, ai_ needs tasks_,
    // squads_ needs ai_. Moving a member can therefore hand out something not yet built.
    GamePlayMatch(ui::Scene& scene, GamePlayContext& context)
        : context_(context),
          gameData_(context.gameData),
          scheduler_(context.ui.GetScheduler()),
          network_(scheduler_, NetSettingsFor(context.gameData.gamePlayParameters.multiplayerMode)),
          endpoints_(wire::AddSceneEndpoints(network_)),
          tasks_(1),
          ai_(gameData_, scheduler_, tasks_, TickSeed16()),
          squads_(ai_),
          board_(gameData_, ClockSeed()) {
        const MultiplayerMode mode = gameData_.gamePlayParameters.multiplayerMode;
        // The referee runs here in the in-app modes.
        if (IsInAppServerMode(mode)) {
            // Each of the three takes a reference to the one before it: the recorder to the host,
            // the manager to the recorder. Attach then closes the circle by giving the host the
            // finished manager.
            host_.emplace(endpoints_, Player::Link(network_), [] {});
            recorder_.emplace(*host_, [this](GameColor loseColor, GameEndReason reason) {
                StoreInAppGame(loseColor, reason);
            });
            manager_.emplace(gameData_, scheduler_, *recorder_, nullptr, context.mainTime,
                             context.reserveTime);
            host_->Attach(*manager_);
            // Subscribed only now because the handler uses manager_ without testing it.
            newPlayer_ = Player::OnNewPlayerConnected().Subscribe(
                [this] { manager_->OnNewPlayerConnected(); });
        }
        // Player objects get their surroundings from this record. Without a host there is no
        // admission to pass, and the stop callback tests manager_ because a pure client has none.
        players_.emplace(PlayerScene{gameData_, scheduler_, network_, &squads_, this,
                                     host_ ? &admission_ : nullptr,
                                     [this](const MatchPlayer& p, bool lost) {
                                         if (manager_)
                                             manager_->OnPlayerStopped(p, lost);
                                     },
                                     [this](const Player& p) { OnPlayerSynced(p); }});
        // On a match server that keeps seats, a lost connection is tried again (the in-app
        // server keeps none, so nothing changes there).
        players_->seat = &seat_;
        players_->reconnect = [this] { return Reconnect(); };
        // The record must be complete, seat and reconnect included, and the factory installed
        // before the client starts, since player objects come with the connection.
        Player::InstallFactory(*players_);

        // Without a backend the guard stays empty and the screen receives null; StoreInAppGame
        // tests the same member.
        if (context.backend)
            backend_.emplace(*context.backend);
        const ui::Vec2 canvas = context.ui.WorldSize();
        // This object goes in three times, once for each of the scene interfaces it implements.
        // The screen only gets references, so it must not outlive the match, the board or the
        // scene's root.
        screen_.emplace(scene.Root(), canvas, scheduler_, context.tweens, gameData_, board_,
                        SceneManager::Links{*this, *this, backend_ ? &*backend_ : nullptr, *this},
                        SceneStyle{}, BoardScreenStyle{}, TickSeed16());
        // The handlers use screen_ unchecked, so they are wired after it is built, and before the
        // pump and the client start so that no early message finds its handler absent.
        WireCalls();

        focus_ = context.focus.Subscribe(
            [this](bool hasFocus) { screen_->OnApplicationFocus(hasFocus); });
        pump_.emplace(scheduler_, network_);
        // A connection that stops before the board is built ends the match with the
        // disconnection panel (once the board is there, the player object reports it).
        if (!IsInAppServerMode(mode))
            clientStopped_ = network_.clientStopped.Subscribe([this] {
                if (!isBoardBuilt_)
                    screen_->Disconnected();
            });
        reconnectGaveUp_ = reconnect_.gaveUp.Subscribe([this] { screen_->Disconnected(); });
        // Built before StartClient so that the client and server decisions have their object by
        // the time the screen begins to connect.
        clientServerManager_.emplace(gameData_.gamePlayParameters, network_, false);
        screen_->StartClient();
    }

    // Stopping the connections can call back into this object, so the order matters. isClosing_
    // makes Reconnect refuse, and cancelling clientStopped_ keeps a match that was closed on
    // purpose from showing the disconnection panel. All members are still alive in this body, so a
    // stopping player can still reach manager_ and screen_.
    ~GamePlayMatch() override {
        isClosing_ = true;
        clientStopped_.Cancel();
        pump_.reset();
        // The player objects go with the connections, before what they refer to.
        network_.StopClient();
        // The host lets go of the manager last, after the stops that may still need it, and before
        // the members go: manager_ is destroyed ahead of host_.
        network_.StopServer();
        if (host_)
            host_->Detach();
    }

    // ---- SceneMatchLink
    bool HasGameManager() const override { return isBoardBuilt_; }
    GameColor turnColor() const override { return board_.turnColor(); }
    GameColor myColor() const override { return MyColor(); }
    // The synced player object has the last word; until there is one, and again during a
    // reconnection, the chosen mode answers instead.
    bool vsAI() const override {
        return myPlayer_
                   ? myPlayer_->Data().vsAI
                   : gameData_.gamePlayParameters.multiplayerMode == MultiplayerMode::LocalvsAI;
    }
    // Empty until the opponent's object has synced; opponentRate gives 0 in the same case.
    std::optional<std::string> opponentName() const override {
        const Player* other = Opponent();
        return other ? other->Data().playerName : std::nullopt;
    }
    int opponentRate() const override {
        const Player* other = Opponent();
        return other ? other->Data().gameEndPlayerInfo.rate : 0;
    }
    // Counts all player objects of the network layer, synced or not, so it can reach 2 while
    // opponentName is still empty.
    int PlayerCount() const override { return static_cast<int>(network_.PlayerObjects().size()); }
    bool FirstPlayerVsAI() const override { return vsAI(); }
    // The move is flattened to start row, start column, target row, target column and random
    // parameter. MakeObserverMove below rebuilds a BoardMove from numbers in the same order, so
    // the two must stay in step.
    void MakeServerMove(const BoardMove& move) override {
        endpoints_.gameManager.Send<gm::MakeServerMove>(move.start.row, move.start.column,
                                                        move.target.row, move.target.column,
                                                        move.randomParameter);
    }
    void GameEnd(GameColor looseColor, GameEndReason reason, int whitePositionValue) override {
        endpoints_.gameManager.Send<gm::GameEnd>(looseColor, reason, whitePositionValue);
    }
    void OfferDrawServer() override { endpoints_.gameManager.Send<gm::OfferDrawServer>(); }
    void MakeDefaultDrawStatusServer() override {
        endpoints_.gameManager.Send<gm::MakeDefaultDrawStatusServer>();
    }
    void AdjustTimeAfterPause(int timeLag, GameColor playerColor) override {
        endpoints_.gameManager.Send<gm::AdjustTimeAfterPause>(timeLag, playerColor);
    }
    // A direct call to the referee, not a message, so it has an effect only where the referee runs
    // in this app.
    void TutorialInit(TutorialStage stage) override {
        if (manager_)
            manager_->TutorialInit(stage);
        else
            log::Debug("TutorialInit: no server in this app");
    }

    // ---- SceneAI
    // The AI takes the other side of the board just built.
    void Prepare() override { ai_.Initialize(board_, *this); }
    std::string AIName() override { return ai_.AIName(); }
    int AIRate() override { return ai_.AIRate(); }
    bool IsAgreeWithDraw() override { return ai_.IsAgreeWithDraw(); }
    int PositionValue(GameColor color) override { return ai_.PositionValue(color); }
    void SetCanContinue(bool isCanContinue) override { ai_.isCanContinue = isCanContinue; }
    void DoAIBestMoveWithAsync(bool isNullWaitingTime) override {
        ai_.DoAIBestMoveWithAsync(isNullWaitingTime);
    }

    // ---- SceneDevice
    void PlaySound(const std::string& name) override { context_.sound.Play(name); }
    void SetVolume(float volume) override { context_.sound.SetVolume(volume); }
    bool HasVibrationPulses() const override { return context_.vibration.HasPulses(); }
    void VibrationPulse(float intensity, float sharpness) override {
        context_.vibration.Pulse(intensity, sharpness);
    }
    void Vibrate(int milliseconds) override { context_.vibration.Vibrate(milliseconds); }
    bool IsNetworkReachable() const override {
        return !context_.network || context_.network->IsNetworkReachable();
    }
    std::string LanguagePreference() const override {
        return context_.preferences.GetString("language", "default");
    }
    // A preference that was never saved counts as on, and so does any value but 0.
    bool ShowKingThreatPreference() const override {
        return context_.preferences.GetInt(kShowKingThreatPreference, 1) != 0;
    }
    void SelectLanguage(size_t position) override { context_.strings.SelectLocale(position); }
    void LoadScene(const std::string& name) override { context_.scenes.Load(name); }

    // ---- AIMatch
    void SetTurnColor(GameColor color) override { board_.SetTurnColor(color); }
    GameColor playerGameColor() const override { return MyColor(); }
    bool isGameEnded() const override { return screen_->IsPlayOver(); }
    int opponentReserveTimeForAI() const override { return screen_->opponentReserveTimeForAI(); }
    void ShowDrawOffer() override { screen_->ShowDrawOffer(); }

    // ---- PlayerScreen
    void SetNeedTutorialRestart() override { screen_->SetNeedTutorialRestart(); }
    void Disconnected() override { screen_->Disconnected(); }

  private:
    // Takes the colour from the synced player object, else the one Reconnect kept, and turns
    // Neither into White. A Black player who loses the connection stays Black here while myPlayer_
    // is null; before the first sync both sources give nothing and the answer is White.
    GameColor MyColor() const {
        // The tutorial boards do not announce colours: the player is White there.
        const GameColor color = myPlayer_ ? myPlayer_->Data().gameColor : myColor_;
        return color == GameColor::Neither ? GameColor::White : color;
    }
    // Skips objects that have not synced, because their data is not filled in yet. Callers must
    // expect null.
    const Player* Opponent() const {
        for (net::NetObject* object : network_.PlayerObjects())
            if (const Player* player = object->FindBehaviour<Player>())
                if (player != myPlayer_ && player->IsSynced())
                    return player;
        return nullptr;
    }
    // A rated match against the AI inside the app goes whole to the backend, which replays
    // it and stores the results: the app holds no key that writes them itself.
    void StoreInAppGame(GameColor loseColor, GameEndReason reason) {
        // Four conditions must hold together: the AI mode, a game the referee sees as against the
        // AI, no friend match, and the tutorial passed. manager_ needs no test, because only the
        // recorder calls this and it is built together with the manager.
        if (gameData_.gamePlayParameters.multiplayerMode != MultiplayerMode::LocalvsAI ||
            !manager_->vsAI() || manager_->vsFriend() ||
            manager_->tutorialStage() != TutorialStage::TutorialPassed) {
            return;
        }
        if (!backend_) {
            log::Debug("Error: no backend to store the game in");
            return;
        }
        // The record carries both squads and the whole move list because the backend plays the
        // game again from them. The player's side is derived from the AI's: with the AI on Black,
        // the player is White.
        GameRecord game;
        game.whiteSquad = recorder_->WhiteSquad();
        game.blackSquad = recorder_->BlackSquad();
        game.playerColor = Opposite(manager_->AIColor());
        game.aiRate = ai_.AIrate;
        game.moves = recorder_->Moves();
        game.loseColor = loseColor;
        game.gameEndReason = reason;
        game.whitePositionValue = manager_->endWhitePositionValue();
        // The callback captures nothing, so it may run after the match has gone.
        backend_->StoreInAppGame(game, [](bool ok, const std::string& error) {
            log::Debug(ok ? std::string("In-app game stored") : "Error: " + error);
        });
    }

    // Objects of other players are ignored here and found through Opponent. After a reconnection
    // this sets myPlayer_ again, to the new object.
    void OnPlayerSynced(const Player& player) {
        if (player.Object().IsOwnedHere())
            myPlayer_ = &player;
    }

    // The owning player object stopped with a seat kept on the server: try to come back.
    bool Reconnect() {
        // That object goes; its colour stays this player's.
        if (myPlayer_)
            myColor_ = myPlayer_->Data().gameColor;
        // Cleared before any return, so no later call reads an object that is going away.
        myPlayer_ = nullptr;
        if (isClosing_ || screen_->isGameEnded())
            return false;
        // A second call during an attempt leaves the running one and its time limit alone. The
        // limit is the server's grace time plus a margin, so the app does not give up before the
        // seat is lost.
        if (!reconnect_.IsTrying())
            reconnect_.Begin(gameData_.gamePlayParameters.address,
                             gameData_.gamePlayParameters.port,
                             seat_.graceSeconds + net::ClientReconnect::kGraceMarginSeconds);
        screen_->ShowReconnecting();
        return true;
    }

    // The attempt ends first, so gaveUp cannot follow a successful return. Setting isBoardBuilt_
    // matters for an app that was restarted: it gets its board from the resume and not from
    // BothPlayersConnected.
    void OnResumeMatch(const MatchResume& resume) {
        reconnect_.Done();
        screen_->ResumeMatch(resume);
        isBoardBuilt_ = true;
    }

    void WireCalls() {
        endpoints_.board.On<wire::board::BothPlayersConnected>(
            [this](const std::vector<PieceType>& white, const std::vector<PieceType>& black,
                   int32_t rows, int32_t columns) {
                board_.SetKingsShouldExecuteOnRemove(false);
                // On failure nothing further happens: isBoardBuilt_ stays false and the referee is
                // not asked for a move.
                if (!board_.BothPlayersConnected(white, black, rows, columns, MyColor()))
                    return;
                board_.SetTurnColor(GameColor::White);
                // Set before InitializeUI so that HasGameManager already answers true while the
                // screen sets itself up. The request to the referee goes last, so an AI move sent
                // in answer finds a finished board.
                isBoardBuilt_ = true;
                screen_->InitializeUI();
                endpoints_.gameManager.Send<gm::CheckAIForMoveRpc>();
            });
        endpoints_.board.On<wire::board::MakeObserverMove>(
            [this](GameColor turn, int32_t sr, int32_t sc, int32_t tr, int32_t tc, int32_t random) {
                board_.input().MakeObserverMove(turn, {{sr, sc}, {tr, tc}, random});
                // After the move, as the turn may have passed to the other side.
                screen_->RefreshClockColours();
            });
        endpoints_.ai.On<wire::ai::DoAIMoveLikeHuman>([this] { ai_.DoAIMoveLikeHuman(); });
        // The colour can be the player's own: the AI then picks a move for the player, and the
        // note tells them the move was not theirs.
        endpoints_.ai.On<wire::ai::DoRandomMove>([this](GameColor color) {
            if (color == MyColor())
                screen_->ShowRandomMoveNote();
            ai_.DoRandomMove(color);
        });
        namespace sm = wire::scene_manager;
        endpoints_.sceneManager.On<sm::RefreshTimeUI>(
            [this](int32_t wm, int32_t wr, int32_t bm, int32_t br) {
                screen_->RefreshTimeUI(wm, wr, bm, br);
            });
        endpoints_.sceneManager.On<sm::OfferDrawObserver>([this] { screen_->OfferDrawObserver(); });
        endpoints_.sceneManager.On<sm::MakeDefaultDrawStatusObserver>(
            [this] { screen_->MakeDefaultDrawStatusObserver(); });
        ReceiveResumes(endpoints_.sceneManager,
                       [this](const MatchResume& resume) { OnResumeMatch(resume); });
        // Both calls name the colour they concern. News about this player's own colour is dropped,
        // since Reconnect and OnResumeMatch already handle that side.
        endpoints_.sceneManager.On<sm::PlayerAwayObserver>(
            [this](GameColor color, int32_t secondsLeft) {
                if (color != MyColor())
                    screen_->ShowOpponentReconnecting(secondsLeft);
            });
        endpoints_.sceneManager.On<sm::PlayerBackObserver>([this](GameColor color) {
            if (color != MyColor())
                screen_->HideOpponentReconnecting();
        });
        endpoints_.sceneManager.On<sm::GameEnd>([this](GameColor lose, GameEndReason reason,
                                                       const GameEndPlayerInfo& white,
                                                       const GameEndPlayerInfo& black) {
            screen_->GameEnd(lose, reason, white, black);
        });
    }

    GamePlayContext& context_;
    GameData& gameData_;
    Scheduler& scheduler_;
    // Members are destroyed from the bottom up, so whatever holds a reference to another must
    // stand below it; reconnect_, for one, has to stay below network_.
    net::NetworkLayer network_;
    wire::SceneEndpoints endpoints_;
    TaskPool tasks_;
    AI ai_;
    AIPlayerSquads squads_;
    Board board_;
    PlayerAdmission admission_{nullptr};
    std::optional<GameManagerNetwork> host_;
    std::optional<GameRecorder> recorder_;
    std::optional<GameManager> manager_;
    net::Subscription newPlayer_;
    std::optional<PlayerScene> players_;
    std::optional<SceneBackendGuard> backend_;
    std::optional<SceneManager> screen_;
    std::optional<ClientServerManager> clientServerManager_;
    std::optional<net::NetworkPump> pump_;
    net::Subscription clientStopped_;
    FocusSubscription focus_;
    // Not owned: the object belongs to the network layer and can go before the match does.
    const Player* myPlayer_ = nullptr;
    GameColor myColor_ = GameColor::Neither;  // while no owned player object is synced
    // Set by a first build or by a resume and not reset for the rest of the match. From then on
    // clientStopped_ leaves a lost connection to the player object.
    bool isBoardBuilt_ = false;
    // Shared with the player code through players_->seat; Reconnect reads the grace time from it.
    PlayerSeat seat_;
    net::ClientReconnect reconnect_{scheduler_, network_};
    net::Subscription reconnectGaveUp_;
    bool isClosing_ = false;
};

}  // namespace

// The context is captured by reference and used at each load, so it must live as long as the
// registration. The scene owns the match, which ends with it.
void RegisterGamePlayScene(GamePlayContext& context) {
    context.scenes.Register(kGamePlayScene, [&context](ui::Scene& scene) {
        scene.Own(std::make_unique<GamePlayMatch>(scene, context));
    });
}

}  // namespace chess
