// The tutorial's stage flow on the match screen, and pause, focus and connection loss.

#include "match_screen/scene_manager.h"
#include "platform/log/log.h"

namespace chess {

namespace {

constexpr double kOpponentWaitSeconds = 15;
constexpr double kAdjustTimeDelaySeconds = 1;
constexpr double kDisconnectedDelaySeconds = 1;
// The winning capture stays in view this long before the board fades: the King's slide and a
// moment to see it gone.
constexpr double kWonBoardShownSeconds = 1.2;

}  // namespace

// ---- Tutorial

void SceneManager::TutorialStepPasted() {
    const TutorialStage stage = gameData_.mainData.tutorialStage;
    isStageOver_ = true;
    // 1-2. The event, not waited for.
    Log("TutorialStepPasted " + std::string(ToName(stage)));
    if (links_.backend) {
        links_.backend->WritePlayerEvent(
            "TutorialStepPasted", {{"TutorialStep", ToNumber(stage)}},
            [](bool ok, const std::string& error) {
                log::Debug(ok ? std::string("Event step pasted sent") : "Error: " + error);
            });
    }
    // 3. The board fades out once the capture has been seen; then the next stage.
    routines_.Add(scheduler_.After(kWonBoardShownSeconds, [this] {
        FadeBoard(0, [this] {
            board_.SetKingsShouldExecuteOnRemove(false);
            const TutorialStage next =
                static_cast<TutorialStage>(static_cast<int>(gameData_.mainData.tutorialStage) + 1);
            gameData_.mainData.tutorialStage = next;
            SaveTutorialStep();
            if (next != TutorialStage::TutorialInfo)
                links_.match.TutorialInit(next);
        });
    }));
}

void SceneManager::SaveTutorialStep() {
    const auto saved = [this](bool ok, const std::string&) {
        if (!ok) {
            Log("Tutorial step save error");
            return;
        }
        // TutorialStageSaved: after the last stage the menu takes over.
        if (gameData_.mainData.tutorialStage == TutorialStage::TutorialInfo)
            HideCanvas([this] { links_.device.LoadScene("Menu"); });
    };
    // Without a backend (development) the live record is all there is to keep.
    if (!links_.backend) {
        Log("Tutorial step kept for this run only: no backend");
        saved(true, "");
        return;
    }
    links_.backend->SaveMainData(gameData_.mainData, saved);
}

void SceneManager::RestartTutorialLevel() {
    const TutorialStage stage = gameData_.mainData.tutorialStage;
    isStageOver_ = true;
    if (links_.backend) {
        links_.backend->WritePlayerEvent(
            "TutorialStepRestart", {{"TutorialRestart", ToNumber(stage)}},
            [](bool ok, const std::string& error) {
                log::Debug(ok ? std::string("Event step restart sent") : "Error: " + error);
            });
    }
    board_.SetKingsShouldExecuteOnRemove(false);
    FadeBoard(0, [this, stage] { links_.match.TutorialInit(stage); });
}

// ---- Pause, focus and connection loss

void SceneManager::StartClient() {
    routines_.Add(scheduler_.After(kOpponentWaitSeconds, [this] {
        if (links_.match.PlayerCount() != 2 && !links_.match.FirstPlayerVsAI()) {
            nodes_.opponentDisconnected->active = true;
            // Still on the waiting screen: the player may leave it.
            if (!links_.match.HasGameManager())
                nodes_.buttonLeaveWaiting->active = true;
        }
    }));
}

void SceneManager::StartConnectionCheck() {
    checkForConnection_.Stop();
    ConnectionPass();
    checkForConnection_ =
        scheduler_.Every(style_.noInternetAnimationSpeed, [this] { ConnectionPass(); });
}

void SceneManager::ConnectionPass() {
    // 1. One blink of the mark per period while the network is away.
    if (!links_.device.IsNetworkReachable()) {
        ui::Node& mark = *nodes_.noInternet;
        mark.active = true;
        mark.opacity = 0;
        const double half = style_.noInternetAnimationSpeed / 2;
        tweens_.Fade(mark, 1, half).OnComplete([this, &mark, half] {
            tweens_.Fade(mark, 0, half);
        });
    }
    // 2. A tutorial match without its connection goes back to the menu.
    if (isNeedTutorialRestart_)
        links_.device.LoadScene("Menu");
}

void SceneManager::OnApplicationFocus(bool focus) {
    Log(std::string("OnApplicationFocus ") + (focus ? "true" : "false"));
    if (gameData_.userData.isTest || nodes_.canvas->opacity != 1 ||
        gameData_.gamePlayParameters.multiplayerMode == MultiplayerMode::LocalHost ||
        !links_.match.HasGameManager() || isGameEnded_)
        return;
    if (!focus) {
        checkForConnection_.Stop();
        links_.ai.SetCanContinue(false);
        pauseMoment_ = scheduler_.Now();
        return;
    }
    StartConnectionCheck();
    links_.ai.SetCanContinue(true);
    if (IsAIInThisApp() && myColor_ != links_.match.turnColor()) {
        if (IsTutorialPassed()) {
            routines_.Add(scheduler_.After(kAdjustTimeDelaySeconds, [this] {
                const int timeLag = static_cast<int>(scheduler_.Now() - pauseMoment_);
                Log("AdjustTime " + std::to_string(timeLag));
                links_.match.AdjustTimeAfterPause(timeLag, myColor_);
            }));
        }
        links_.ai.DoAIBestMoveWithAsync(true);
    }
}

void SceneManager::Disconnected() {
    routines_.Add(scheduler_.After(kDisconnectedDelaySeconds, [this] { DisconnectedGameEnd(); }));
}

void SceneManager::ResumeMatch(const MatchResume& resume) {
    Log("ResumeMatch");
    HideReconnecting();
    // 1. A fresh board from the squads, and the screen started on it (names, start powers).
    board_.SetKingsShouldExecuteOnRemove(false);
    if (!board_.BothPlayersConnected(resume.whiteSquad, resume.blackSquad, resume.boardNumbersCount,
                                     resume.boardSymbolsCount, links_.match.myColor())) {
        Log("Error: the resumed board could not be built");
        return;
    }
    board_.SetTurnColor(GameColor::White);
    InitializeUI();
    // 2. Every move in order, as the server relayed them, without a sound or a vibration each.
    board_.RemoveMoveMakedListener(moveListener_);
    GameColor turn = GameColor::White;
    for (const BoardMove& move : resume.moves) {
        board_.SetTurnColor(turn);
        board_.MakeMove(move);
        turn = turn == GameColor::White ? GameColor::Black : GameColor::White;
    }
    moveListener_ = board_.AddMoveMakedListener([this](bool changed) { MakeMoveUI(changed); });
    board_.SetTurnColor(resume.turnColor);
    board_.input().ForgetMoveDone();
    // 3. The powers, the clocks and the draw offer as they stand now.
    ShowCurrentPowers();
    UpdateKingThreat();
    RefreshTimeUI(resume.whiteMainTime, resume.whiteReserveTime, resume.blackMainTime,
                  resume.blackReserveTime);
    if (resume.drawOfferedBy == GameColor::Neither)
        MakeDefaultDrawStatusObserver();
    else if (resume.drawOfferedBy != myColor_)
        OfferDrawObserver();
    else
        nodes_.drawSent->active = drawStatus_ == DrawStatus::Initiator;
}

void SceneManager::ShowOpponentReconnecting(int secondsLeft) {
    if (isGameEnded_)
        return;
    nodes_.opponentReconnecting->text->args = {std::to_string(secondsLeft)};
    nodes_.opponentReconnecting->active = true;
}

void SceneManager::HideOpponentReconnecting() {
    nodes_.opponentReconnecting->active = false;
}

void SceneManager::ShowReconnecting() {
    if (isGameEnded_)
        return;
    HideOpponentReconnecting();
    nodes_.reconnecting->active = true;
}

void SceneManager::HideReconnecting() {
    nodes_.reconnecting->active = false;
}

}  // namespace chess
