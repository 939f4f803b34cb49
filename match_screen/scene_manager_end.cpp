// Draw offers, resignation and the end panel of the match screen.

#include "match_screen/scene_manager.h"
#include "platform/audio/sound_player.h"
#include "platform/log/log.h"

namespace chess {

namespace {
// How long the note of a move played for this player out of time stays.
constexpr double kRandomMoveNoteSeconds = 4;
}  // namespace

void SceneManager::OfferDraw() {
    // 1. The offer; the options menu shows the mark for the next 60 seconds.
    links_.device.PlaySound(kSoundButton);
    lastDrawOffer_ = scheduler_.Now();
    drawStatus_ = DrawStatus::Initiator;
    nodes_.buttonOfferDraw->active = false;
    nodes_.drawSent->active = true;  // where the entry was: the offer stands
    // 2. An AI of this app that agrees ends the game as a draw after a human-like pause (the
    // AI on a match server answers the offer there).
    if (IsAIInThisApp() && links_.ai.IsAgreeWithDraw()) {
        const int wait = rnd_.Range(2, 5);
        routines_.Add(scheduler_.After(wait, [this] {
            links_.match.GameEnd(GameColor::Neither, GameEndReason::Draw, WhitePositionValue());
        }));
        return;
    }
    // 3. Everyone else hears of it through the server.
    links_.match.OfferDrawServer();
}

void SceneManager::OfferDrawObserver() {
    if (drawStatus_ == DrawStatus::Initiator)
        return;
    drawStatus_ = DrawStatus::Receiver;
    ShowDrawOffer();
}

void SceneManager::ShowDrawOffer() {
    links_.device.PlaySound(kSoundDrawOffer);
    nodes_.activeBlock->active = false;
    nodes_.showOptions->active = false;
    nodes_.drawOfferBlock->active = true;
}

void SceneManager::ConfirmDraw() {
    nodes_.drawOfferBlock->active = false;
    nodes_.activeBlock->active = true;
    links_.match.GameEnd(GameColor::Neither, GameEndReason::Draw, WhitePositionValue());
    links_.match.MakeDefaultDrawStatusServer();
}

void SceneManager::CancelDraw() {
    links_.device.PlaySound(kSoundButton);
    nodes_.activeBlock->active = true;
    nodes_.drawOfferBlock->active = false;
    nodes_.showOptions->active = true;
    links_.match.MakeDefaultDrawStatusServer();
}

void SceneManager::MakeDefaultDrawStatusObserver() {
    drawStatus_ = DrawStatus::Default;
}

void SceneManager::Resign() {
    links_.device.PlaySound(kSoundButton);
    links_.match.GameEnd(myColor_, GameEndReason::Resign, WhitePositionValue());
}

void SceneManager::ShowEndPanel() {
    links_.device.PlaySound(kSoundMatchEnd);
    ui::Node& dim = *nodes_.endGameBackground;
    dim.opacity = 0;
    dim.active = true;
    tweens_.Fade(dim, style_.gameEndAlphaTarget, style_.gameEndAlphaAnimationSpeed);
    ui::Node& panel = *nodes_.endGameArea;
    panel.position.y = -2 * canvasSize_.y;
    panel.active = true;
    tweens_.MoveY(panel, 0, style_.gameEndAreaAnimationSpeed, ui::Ease::OutQuart);
    nodes_.optionsArea->active = false;
    nodes_.rewardsRibbonPointsGO->active = false;
    nodes_.randomMoveNote->active = false;
    UpdateKingThreat();  // the game is over: no more warning
}

void SceneManager::GameEnd(GameColor loseColor, GameEndReason gameEndReason,
                           const GameEndPlayerInfo& whiteGameEndPlayerInfo,
                           const GameEndPlayerInfo& blackGameEndPlayerInfo) {
    // 1-2. Only the first end counts; the panel slides in over the dimmed screen.
    if (isGameEnded_)
        return;
    isGameEnded_ = true;
    HideOpponentReconnecting();
    HideReconnecting();
    ShowEndPanel();
    // 3. This player's record.
    const GameEndPlayerInfo& mine =
        myColor_ == GameColor::White ? whiteGameEndPlayerInfo : blackGameEndPlayerInfo;
    // 4. Notes.
    nodes_.gameEndKing->active = gameEndReason == GameEndReason::KingIsDefeated;
    nodes_.gameEndDraw->active = gameEndReason == GameEndReason::Draw;
    nodes_.gameEndResign->active = gameEndReason == GameEndReason::Resign;
    nodes_.gameEndDisconnect->active = gameEndReason == GameEndReason::Disconnect;
    nodes_.gameEndRateLimit->active = mine.rate == gameData_.gamePlayParameters.rateLimit;
    nodes_.rateImage->active = true;
    nodes_.rateRow->active = true;
    // 5. The result line.
    if (loseColor == myColor_) {
        nodes_.gameResult->SetKey(style_.defeatEndGameKey);
        nodes_.gameResult->color = style_.alarmColor;
    } else if (loseColor != GameColor::Neither) {
        nodes_.gameResult->SetKey(style_.victoryEndGameKey);
        nodes_.gameResult->color = style_.goodColor;
        rewardsRibbonPoints_ = std::to_string(mine.battlePassPoints);
        rewardsRibbonPointsDif_ =
            std::to_string(mine.battlePassPoints - gameData_.progressData.battlePassPoints);
        nodes_.rewardsRibbonPointsGO->text->args = {rewardsRibbonPoints_, rewardsRibbonPointsDif_};
        nodes_.rewardsRibbonPointsGO->active = true;
    } else {
        nodes_.gameResult->SetKey(style_.drawEndGameKey);
        nodes_.gameResult->color = style_.defaultFrameColor;
    }
    // 6-7. The rating line, and the new rating.
    const int oldRate = gameData_.userData.rate;
    const int difference = mine.rate - oldRate;
    nodes_.rateUpdate->SetText(std::to_string(mine.rate) + " (" + (difference >= 0 ? "+" : "") +
                               std::to_string(difference) + ")");
    gameData_.userData.rate = mine.rate;
    // The names show the new ratings from now on.
    if (IsTutorialPassed()) {
        const GameEndPlayerInfo& theirs =
            myColor_ == GameColor::White ? blackGameEndPlayerInfo : whiteGameEndPlayerInfo;
        nodes_.myNameRate->SetText(NameRate(gameData_.userData.displayName, mine.rate));
        nodes_.opponentNameRate->SetText(NameRate(opponentName_, theirs.rate));
    }
}

void SceneManager::DisconnectedGameEnd() {
    // The whole screen is made visible again, the loading overlay too gone when the
    // connection stopped before the board was built.
    nodes_.canvas->active = true;
    if (nodes_.canvas->opacity < 1)
        ShowCanvas();
    nodes_.buttonLeaveWaiting->active = false;
    HideReconnecting();
    if (isGameEnded_)
        return;
    isGameEnded_ = true;
    ShowEndPanel();
    nodes_.gameResult->SetKey(style_.defeatEndGameKey);
    nodes_.gameResult->color = style_.alarmColor;
    nodes_.gameEndDisconnect->active = true;
    nodes_.gameEndResign->active = false;
    nodes_.gameEndKing->active = false;
    nodes_.gameEndDraw->active = false;
    nodes_.rateUpdate->SetText("");
    nodes_.gameEndRateLimit->active = false;
    nodes_.rateImage->active = false;
    nodes_.rateRow->active = false;  // no empty line where the rating would be
}

void SceneManager::ShowRandomMoveNote() {
    if (IsPlayOver())
        return;
    nodes_.randomMoveNote->active = true;
    randomMoveNoteHide_.Stop();
    randomMoveNoteHide_ =
        scheduler_.After(kRandomMoveNoteSeconds, [this] { nodes_.randomMoveNote->active = false; });
    routines_.Add(randomMoveNoteHide_);
}

void SceneManager::CloseEndGameBlock() {
    nodes_.showOptions->active = false;
    nodes_.buttonResign->active = false;
    nodes_.buttonOfferDraw->active = false;
    nodes_.drawSent->active = false;
    nodes_.drawOfferBlock->active = false;
    nodes_.optionsArea->active = true;
    nodes_.activeBlock->active = true;
    nodes_.buttonGoToMenu->active = true;
    links_.device.PlaySound(kSoundButton);
    // The final board is shown as it stands: no selection, no markers.
    board_.input().DropSelection();
    ui::Node& dim = *nodes_.endGameBackground;
    tweens_.Fade(dim, 0, style_.gameEndAlphaAnimationSpeed / 2).OnComplete([&dim] {
        dim.active = false;
    });
    tweens_.MoveY(*nodes_.endGameArea, -4 * canvasSize_.y, style_.gameEndAreaAnimationSpeed,
                  ui::Ease::InQuart);
}

}  // namespace chess
