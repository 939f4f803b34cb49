// The match screen's start, selection, move feedback, clocks, panels, options and language.

#include "match_screen/scene_manager.h"

#include <algorithm>
#include <iterator>

#include "board/pieces/spy.h"
#include "platform/audio/sound_player.h"
#include "platform/l10n/locales.h"
#include "platform/log/log.h"

namespace chess {

namespace {

constexpr double kBoardFadeInDelay = 0.1;
// Every move is felt: a short pulse where the device has them, and a plain vibration.
constexpr float kMovePulseIntensity = 0.5f;
constexpr float kMovePulseSharpness = 0.5f;
constexpr int kMoveVibrationMilliseconds = 15;
// A player offers a draw at most once in this many seconds.
constexpr double kDrawOfferWindowSeconds = 60;
// A side whose sum falls below this has lost its King.
constexpr int kNoKingPower = -1000;

struct SidePowers {
    int white = 0;
    int black = 0;
    int pieces = 0;  // on the board, both sides
};

// Both powers count the King alike: each side starts at minus kingValue and every piece adds
// to its side kingValue for a King and its kind's value otherwise, so with one King per side
// the King counts nothing. The start power takes the shown King value; the current power the
// King's table value, so that a side without a King falls below kNoKingPower.
template <typename ValueOf>
SidePowers CountSidePowers(const Board& board, int kingValue, ValueOf valueOf) {
    // With a King value of 10000 and other pieces worth 30, a side with its King comes to -10000 +
    // 10000 + 30 = 30; without it the sum is -9970, below kNoKingPower. The test works only while
    // the King's table value exceeds the rest of the side by more than 1000.
    SidePowers powers{-kingValue, -kingValue, 0};
    for (const Place& place : board.Places()) {
        const Piece* piece = place.piece;
        if (!piece)
            continue;
        ++powers.pieces;
        const int value =
            piece->pieceType == PieceType::King ? kingValue : valueOf(piece->pieceType);
        (piece->gameColor == GameColor::White ? powers.white : powers.black) += value;
    }
    return powers;
}

}  // namespace

std::string NameRate(const std::string& name, int rate) {
    return name + " (" + std::to_string(rate) + ")";
}

std::string ClockText(int seconds) {
    // Negative times show as zero. 65 gives "1:05", 600 gives "10:00" and 3600 gives "60:00",
    // since minutes are not carried into hours.
    seconds = std::max(seconds, 0);
    const int s = seconds % 60;
    return std::to_string(seconds / 60) + (s >= 10 ? ":" : ":0") + std::to_string(s);
}

SceneManager::SceneManager(ui::Node& root, ui::Vec2 canvasSize, Scheduler& scheduler,
                           ui::Tweens& tweens, GameData& gameData, Board& board, Links links,
                           SceneStyle style, BoardScreenStyle boardStyle, uint64_t seed)
    : scheduler_(scheduler),
      tweens_(tweens),
      gameData_(gameData),
      board_(board),
      links_(links),
      style_(std::move(style)),
      canvasSize_(canvasSize),
      nodes_(BuildMatchScreen(root, canvasSize)),
      view_(*nodes_.areaBoard, tweens, gameData, boardStyle, canvasSize),
      pieceInfo_(*nodes_.pieceInfoArea, scheduler, gameData, boardStyle, canvasSize,
                 [this](ui::Node& panel) { ShowExtraTab(panel); }),
      rnd_(seed) {
    // The view and the piece panel are built from nodes_, so nodes_ must be declared before both
    // in the class: members are initialised in declaration order, whatever the order of this list.
    // From here on the board, the selection listener and the click handlers hold this object's
    // address, so it must stay in place.
    view_.Attach(board_);
    board_.SetMatchLink(this);
    board_.input().SetColors(boardStyle.placeColors);
    view_.SetSelectionListener([this](const Place*) { SelectPieceType(); });

    nodes_.showOptions->OnClick([this] { ShowOptions(); });
    nodes_.buttonShowPieceInfo->OnClick([this] { ShowPieceInfo(); });
    nodes_.restartButton->OnClick([this] { RestartTutorialLevel(); });
    nodes_.buttonGoToMenu->OnClick([this] { GoToMenu(); });
    nodes_.buttonLeaveWaiting->OnClick([this] { GoToMenu(); });
    nodes_.buttonResign->OnClick([this] { Resign(); });
    nodes_.buttonOfferDraw->OnClick([this] { OfferDraw(); });
    nodes_.buttonConfirmDraw->OnClick([this] { ConfirmDraw(); });
    nodes_.buttonCancelDraw->OnClick([this] { CancelDraw(); });
    nodes_.buttonHidePieceInfo->OnClick([this] { HideExtraTab(*nodes_.pieceInfoArea); });
    nodes_.buttonCloseEndGame->OnClick([this] { CloseEndGameBlock(); });
}

// The board is only referenced and can outlive the screen, so its listener, view and match link
// are taken back here; otherwise the next move would call into a destroyed object. The listener
// handle is unset if InitializeUI never ran.
SceneManager::~SceneManager() {
    checkForConnection_.Stop();
    if (moveListener_)
        board_.RemoveMoveMakedListener(moveListener_);
    board_.SetView(nullptr);
    board_.SetMatchLink(nullptr);
}

bool SceneManager::IsTutorialPassed() const {
    return gameData_.mainData.tutorialStage == TutorialStage::TutorialPassed;
}

bool SceneManager::IsAIInThisApp() const {
    // Playing an AI is not enough: in GlobalvsAI mode the answer is false although vsAI_ is true.
    return vsAI_ && gameData_.gamePlayParameters.multiplayerMode != MultiplayerMode::GlobalvsAI;
}

int SceneManager::PieceValue(PieceType kind) const {
    const PieceTypeParameters* parameters =
        gameData_.allPieceTypeParameters.piecesParameters.get(kind);
    // A kind without parameters counts as 0, so the power sums can still be made.
    return parameters ? parameters->value : 0;
}

void SceneManager::Log(const std::string& line) const {
    log::Debug(line);
}

int SceneManager::WhitePositionValue() {
    return links_.ai.PositionValue(GameColor::White);
}

// ---- Screen start

void SceneManager::InitializeUI() {
    // 1-2. Layout and language.
    const std::string language = links_.device.LanguagePreference();
    if (language != "default")
        InitLanguage(language);
    // 3-5. Set-up, the move event, sound.
    Log("InitializeUI");
    nodes_.noInternet->active = false;
    // The board must already hold its start position: the AI prepares for it here, and the start
    // powers are counted from it further down.
    links_.ai.Prepare();
    // This method can run again on the same screen. Without removing the earlier listener, each
    // move would then run MakeMoveUI more than once, with doubled sounds and vibration.
    if (moveListener_)
        board_.RemoveMoveMakedListener(moveListener_);
    moveListener_ = board_.AddMoveMakedListener([this](bool changed) { MakeMoveUI(changed); });
    links_.device.SetVolume(gameData_.mainData.soundVolume);
    links_.device.PlaySound(kSoundMatchStart);
    // 6. Who plays.
    myColor_ = links_.match.myColor();
    vsAI_ = links_.match.vsAI();
    isShowPossibleMoves_ = gameData_.mainData.isShowPossibleMoves;
    // Both preferences are copied here, so a later change to the stored values reaches these
    // fields only when this method runs again.
    showKingThreat_ = links_.device.ShowKingThreatPreference();
    board_.input().SetShowPossibleMoves(isShowPossibleMoves_);
    // 7. Controls and the connection check.
    nodes_.buttonShowPieceInfo->active = false;
    nodes_.buttonResign->active = false;
    nodes_.buttonOfferDraw->active = false;
    nodes_.drawSent->active = false;
    nodes_.tutorialBlock->active = false;
    nodes_.tutorialHint->active = false;
    nodes_.buttonLeaveWaiting->active = false;  // the board is there: the bar has the controls
    isNeedTutorialRestart_ = false;
    isStageOver_ = false;
    StartConnectionCheck();

    // 8. Names and ratings, or the tutorial's labels.
    const TutorialStage stage = gameData_.mainData.tutorialStage;
    // Three set-ups follow: a normal match shows names and ratings, the 8x8 tutorial stage shows
    // both player blocks with a progress text, and the other stages replace the blocks with the
    // numbered tutorial block.
    if (IsTutorialPassed()) {
        nodes_.showOptions->active = true;
        nodes_.restartButton->active = false;
        nodes_.myNameRate->SetText(
            NameRate(gameData_.userData.displayName, gameData_.userData.rate));
        if (vsAI_) {
            opponentName_ = links_.ai.AIName();
            nodes_.opponentNameRate->SetText(NameRate(opponentName_, links_.ai.AIRate()));
        } else {
            // A person who is not there yet gives an empty name rather than stopping the start.
            opponentName_ = links_.match.opponentName().value_or("");
            nodes_.opponentNameRate->SetText(NameRate(opponentName_, links_.match.opponentRate()));
        }
    } else {
        nodes_.showOptions->active = false;
        nodes_.buttonGoToMenu->active = false;
        nodes_.restartButton->active = true;
        if (stage == TutorialStage::Stage8x8) {
            nodes_.tutorialBlock->active = false;
            nodes_.myBlock->active = true;
            nodes_.opponentBlock->active = true;
            nodes_.opponentNameRate->SetText("(4/4)");
        } else {
            nodes_.myNameRate->SetText("");
            nodes_.opponentNameRate->SetText("");
            nodes_.myBlock->active = false;
            nodes_.opponentBlock->active = false;
            nodes_.tutorial1Comment->active = stage == TutorialStage::Stage1x8;
            // Stage values count from zero while the shown number counts from one: value 0 reads
            // "1" and selects the key Match_TutorialHint1.
            tutorialStage_ = std::to_string(static_cast<int>(stage) + 1);
            nodes_.tutorialBlock->Find("Stage")->text->args = {tutorialStage_};
            nodes_.tutorialBlock->active = true;
        }
        // What this stage teaches, under this player's block.
        nodes_.tutorialHint->SetKey("Match_TutorialHint" +
                                    std::to_string(static_cast<int>(stage) + 1));
        nodes_.tutorialHint->active = true;
        links_.ai.AIRate();  // sets the AI's search depth
    }

    // 9. Start powers.
    if (IsTutorialPassed() || stage == TutorialStage::Stage8x8) {
        const SidePowers start =
            CountSidePowers(board_, gameData_.allPieceTypeParameters.visualKingValue,
                            [this](PieceType kind) { return PieceValue(kind); });
        // Stored by point of view rather than by colour, so myColor_ has to be set before this.
        // These totals stay as the right-hand number of the power labels: a start of 40 shows
        // "40/40", and "35/40" after losing a piece worth 5.
        mySquadStartPower_ = myColor_ == GameColor::White ? start.white : start.black;
        opponentStartPower_ = myColor_ == GameColor::White ? start.black : start.white;
        nodes_.mySquadPower->SetText(std::to_string(mySquadStartPower_) + "/" +
                                     std::to_string(mySquadStartPower_));
        nodes_.opponentSquadPower->SetText(std::to_string(opponentStartPower_) + "/" +
                                           std::to_string(opponentStartPower_));
    } else {
        nodes_.mySquadPower->SetText("");
        nodes_.opponentSquadPower->SetText("");
    }

    // Needs myColor_, the preference and the board, all set by now. It also clears marks left from
    // an earlier position, because an empty list is passed on when nothing is threatened.
    UpdateKingThreat();

    // 10. Fades.
    ShowCanvas();
    // The board starts to appear slightly after the canvas. The empty function means that nothing
    // follows the fade.
    routines_.Add(scheduler_.After(kBoardFadeInDelay, [this] { FadeBoard(1, {}); }));
}

void SceneManager::InitLanguage(const std::string& language) {
    // A language without a known position is ignored and the current one stays.
    if (auto position = LocalePosition(language))
        links_.device.SelectLanguage(*position);
}

void SceneManager::ShowCanvas() {
    // Both fades start together and take the same time, so the screen appears as the loading
    // overlay goes.
    tweens_.Fade(*nodes_.canvas, 1, style_.smoothShowSpeed);
    tweens_.Fade(*nodes_.canvasLoading, 0, style_.smoothShowSpeed);
}

void SceneManager::HideCanvas(std::function<void()> act) {
    tweens_.Fade(*nodes_.canvasLoading, 1, style_.smoothShowSpeed);
    // The action waits for the canvas to fade out. The overlay's fade has the same length, so a
    // scene change made in the action happens behind the overlay.
    tweens_.Fade(*nodes_.canvas, 0, style_.smoothShowSpeed).OnComplete(std::move(act));
}

void SceneManager::FadeBoard(float to, std::function<void()> then) {
    ui::Tween tween = tweens_.Fade(*nodes_.areaBoard, to, style_.smoothShowSpeed);
    // An empty function is not registered, which lets callers pass {} when they need no follow-up.
    if (then)
        tween.OnComplete(std::move(then));
}

// ---- Selection and moves

void SceneManager::SelectPieceType() {
    // While this player has a draw offer to answer, a selection does not switch the button on; it
    // can still switch it off below.
    if (drawStatus_ != DrawStatus::Receiver)
        nodes_.buttonShowPieceInfo->active = true;
    const Place* place = board_.input().selectedPlace();
    // An empty square, no selection or a hiding Spy offers no information: opening the panel on a
    // hiding Spy would reveal its kind.
    const bool hasInfo = place && place->piece &&
                         !(place->piece->pieceType == PieceType::Spy && place->piece->isHiding);
    if (!hasInfo)
        nodes_.buttonShowPieceInfo->active = false;
    // A selection closes the options, just as ShowOptions hides the information button, so the two
    // give way to each other.
    HideOptions();
}

void SceneManager::MakeMoveUI(bool isPowerChanged) {
    // 1. Vibration.
    if (links_.device.HasVibrationPulses())
        links_.device.VibrationPulse(kMovePulseIntensity, kMovePulseSharpness);
    links_.device.Vibrate(kMoveVibrationMilliseconds);
    // 2. Sound.
    if (isPowerChanged)
        links_.device.PlaySound(
            kSoundCaptures[rnd_.Range(0, static_cast<int>(std::size(kSoundCaptures)))]);
    else
        links_.device.PlaySound(
            kSoundMoves[rnd_.Range(0, static_cast<int>(std::size(kSoundMoves)))]);
    // The King warning, once the move and its end-of-frame removals are done.
    routines_.Add(scheduler_.AtEndOfFrame([this] { UpdateKingThreat(); }));
    // 3. Current powers.
    const std::optional<int> pieces = ShowCurrentPowers();
    // 4. Two bare Kings are a draw.
    if (pieces == 2 && IsTutorialPassed())
        links_.match.GameEnd(GameColor::Neither, GameEndReason::Draw, WhitePositionValue());
}

// Refreshes both labels and returns the number of pieces on the board. When a side has lost its
// King it returns nullopt and leaves the labels alone; MakeMoveUI's comparison with 2 is then
// false, so a captured King is not reported as a draw. With both Kings present, a count of 2 can
// only be the Kings.
std::optional<int> SceneManager::ShowCurrentPowers() {
    const SidePowers now = CountSidePowers(board_, PieceValue(PieceType::King),
                                           [this](PieceType kind) { return PieceValue(kind); });
    if (now.white < kNoKingPower || now.black < kNoKingPower)
        return std::nullopt;
    const int mine = myColor_ == GameColor::White ? now.white : now.black;
    const int theirs = myColor_ == GameColor::White ? now.black : now.white;
    nodes_.mySquadPower->SetText(std::to_string(mine) + "/" + std::to_string(mySquadStartPower_));
    nodes_.opponentSquadPower->SetText(std::to_string(theirs) + "/" +
                                       std::to_string(opponentStartPower_));
    return now.pieces;
}

void SceneManager::MakeServerMove(const BoardMove& move) {
    links_.match.MakeServerMove(move);
}

void SceneManager::OnSideLost(GameColor looseColor) {
    // In the tutorial the player is taken to be White: Black's loss completes the step, and
    // another result restarts the level. No game end is sent to the match in either case.
    if (!IsTutorialPassed()) {
        if (looseColor == GameColor::Black)
            TutorialStepPasted();
        else
            RestartTutorialLevel();
        return;
    }
    links_.match.GameEnd(looseColor, GameEndReason::KingIsDefeated, WhitePositionValue());
}

void SceneManager::UpdateKingThreat() {
    // Stays empty when the option is off or play is over, so the call at the end removes earlier
    // marks.
    std::vector<const Place*> threatened;
    if (showKingThreat_ && !IsPlayOver()) {
        for (const Place& king : board_.Places()) {
            if (!king.piece || king.piece->pieceType != PieceType::King ||
                king.piece->gameColor != myColor_)
                continue;
            // Asks the opposing pieces one by one for their legal places and stops at the first
            // that reaches this King, since one attacker is enough to mark the square.
            for (Place& place : board_.Places()) {
                Piece* piece = place.piece;
                // A hidden Spy's reach is not shown: it would give the Spy away.
                if (!piece || piece->gameColor == myColor_ ||
                    piece->gameColor == GameColor::Neither ||
                    (piece->pieceType == PieceType::Spy && piece->isHiding))
                    continue;
                const Piece::Places& reach = piece->GetLegalPlacesToMove(place);
                // Places are compared by address, so king must refer to the board's own element
                // and not to a copy.
                if (std::find(reach.begin(), reach.end(), &king) != reach.end()) {
                    threatened.push_back(&king);
                    break;
                }
            }
        }
    }
    view_.SetThreatenedPlaces(threatened);
}

// ---- Clocks

void SceneManager::SetClock(ui::Node& label, int mainTime, int reserveTime, bool isMine) {
    // Once the main time is used up the label switches to the reserve in the alarm colour, whoever
    // is to move: main 0 and reserve 45 show "0:45".
    if (mainTime <= 0) {
        label.color = style_.alarmColor;
        label.SetText(ClockText(reserveTime));
        return;
    }
    // Only this player's clock is highlighted on its turn; the opponent's main time keeps the
    // default colour.
    label.color = isMine && links_.match.turnColor() == myColor_ ? style_.myTurnTimeColor
                                                                 : style_.defaultFrameColor;
    label.SetText(ClockText(mainTime));
}

void SceneManager::RefreshTimeUI(int whiteMainTime, int whiteReserveTime, int blackMainTime,
                                 int blackReserveTime) {
    // SetClock needs the side to move, so without a GameManager the values are neither shown nor
    // remembered.
    if (!links_.match.HasGameManager())
        return;
    // Kept by colour in the parameter order, white main and reserve, then black, because
    // RefreshClockColours passes them back by position.
    lastClocks_ = {whiteMainTime, whiteReserveTime, blackMainTime, blackReserveTime};
    const bool isWhite = myColor_ == GameColor::White;
    const int myMain = isWhite ? whiteMainTime : blackMainTime;
    const int myReserve = isWhite ? whiteReserveTime : blackReserveTime;
    const int opponentMain = isWhite ? blackMainTime : whiteMainTime;
    const int opponentReserve = isWhite ? blackReserveTime : whiteReserveTime;
    opponentReserveTimeForAI_ = opponentReserve;
    SetClock(*nodes_.myTime, myMain, myReserve, true);
    SetClock(*nodes_.opponentTime, opponentMain, opponentReserve, false);
}

void SceneManager::RefreshClockColours() {
    // Replays the last values so that the colours follow a change of turn without waiting for new
    // times. Before the first reading there is nothing to draw.
    if (lastClocks_)
        RefreshTimeUI((*lastClocks_)[0], (*lastClocks_)[1], (*lastClocks_)[2], (*lastClocks_)[3]);
}

// ---- Panels and options

void SceneManager::ShowPieceInfo() {
    const Place* place = board_.input().selectedPlace();
    // The selection may have gone or its piece may have moved since the button appeared, so it is
    // checked again.
    if (!place || !place->piece)
        return;
    const PieceType kind = place->piece->pieceType;
    const PieceTypeParameters* parameters =
        gameData_.allPieceTypeParameters.piecesParameters.get(kind);
    if (!parameters)
        return;
    const bool isKing = kind == PieceType::King;
    // A King has its power and icon hidden; the number is still written below but is not seen.
    nodes_.pieceInfoPower->active = !isKing;
    nodes_.powerImage->active = !isKing;
    nodes_.pieceInfoPower->SetText(std::to_string(parameters->value));
    // The panel does not slide in at once: pieceInfo_ builds it off screen and calls ShowExtraTab
    // after its delay.
    pieceInfo_.GenerateDescription(*parameters);
}

void SceneManager::ShowExtraTab(ui::Node& _extraTab) {
    links_.device.PlaySound(kSoundPanelSlide);
    _extraTab.active = true;
    // Off the right edge: the panel's centre at 1.5 screen widths.
    _extraTab.position.x = canvasSize_.x;
    tweens_.MoveX(_extraTab, 0, style_.extraTabAnimationSpeed, ui::Ease::OutQuart);
}

void SceneManager::HideExtraTab(ui::Node& _extraTab) {
    links_.device.PlaySound(kSoundPanelSlide);
    extraTab_ = &_extraTab;
    // Slides back to the x where ShowExtraTab starts. The panel stays active until the slide ends,
    // since switching it off earlier would make it vanish at once.
    tweens_.MoveX(_extraTab, canvasSize_.x, style_.extraTabAnimationSpeed, ui::Ease::OutQuart)
        .OnComplete([this] {
            if (extraTab_)
                extraTab_->active = false;
        });
}

void SceneManager::ShowOptions() {
    links_.device.PlaySound(kSoundButton);
    nodes_.buttonShowPieceInfo->active = false;
    // The resign button's state is the memory of the toggle: if it was hidden, this press opens
    // the options, otherwise it closes them.
    nodes_.buttonResign->active = !nodes_.buttonResign->active;
    if (nodes_.buttonResign->active) {
        // The limit is strict: exactly 60 seconds after the last offer the sent note still shows,
        // and at 61 the offer button returns. One of the two is shown while the options are open.
        const bool canOffer = scheduler_.Now() - lastDrawOffer_ > kDrawOfferWindowSeconds;
        nodes_.buttonOfferDraw->active = canOffer;
        nodes_.drawSent->active = !canOffer;
    } else {
        nodes_.buttonOfferDraw->active = false;
        nodes_.drawSent->active = false;
    }
}

void SceneManager::HideOptions() {
    // Because ShowOptions reads this button's state, hiding it here makes the next press open the
    // options again.
    nodes_.buttonResign->active = false;
    nodes_.buttonOfferDraw->active = false;
    nodes_.drawSent->active = false;
}

void SceneManager::GoToMenu() {
    links_.device.PlaySound(kSoundButton);
    // The menu loads only after the fade has ended, so this object must live until then.
    HideCanvas([this] { links_.device.LoadScene("Menu"); });
}

}  // namespace chess
