/*
 * Runs the menu around its screens: reveals and hides the canvas, slides the main and extra tabs,
 * opens and closes modal panels, and watches the connection and the focus. A main tab change holds
 * isAnimationCompleted_ false until its slide ends, and requests to show a tab made meanwhile are
 * dropped. Movements that bring in a possible guide target end in FitCutout, so the cut-out is
 * placed on a control at rest. Outside work goes through the hooks in links_. The connection watch
 * runs from construction, while OnReadyToPlay prepares the badge, the guide and the prompt and
 * then reveals the canvas.
 */
#include "menu/general_menu_manager.h"

#include <cmath>

#include "menu/call_hook.h"
#include "menu/menu_style.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace chess {

using namespace menu_style;
using ui::Ease;

namespace {

// The connection watch: the first reading 2 s after the menu opens, then one every 3 s.
constexpr double kFirstConnectionCheck = 2;
constexpr double kConnectionCheckEvery = 3;
// Whole seconds away from the app after which the menu is loaded afresh.
constexpr int kReloadAfterSecondsAway = 61;
// A chosen rating is shown this long before the prompt closes.
constexpr double kReviewCloseDelay = 0.2;
// A star's opacity until it is chosen.
constexpr float kStarUnchosen = 0.35f;

}  // namespace

GeneralMenuManager::GeneralMenuManager(MenuNodes& nodes, GameData& data, ui::Tweens& tweens,
                                       Scheduler& scheduler, FocusNotifier& focus, MenuLinks links,
                                       MenuGuideTargets targets, MenuSettings settings)
    : n_(nodes),
      data_(data),
      tweens_(tweens),
      scheduler_(scheduler),
      links_(std::move(links)),
      targets_(std::move(targets)),
      settings_(std::move(settings)),
      currentArea_(nodes.startGameArea) {
    cutout_ = std::make_unique<ui::CutoutOverlay>(*n_.TutorialSystem);
    n_.TutorialSystem->Find("Cutout")->SetSiblingIndex(0);  // under the comments
    n_.newPiecesTab->OnClick([this] { GoToNewPiecesTab(); });
    n_.startGameTab->OnClick([this] { GoToStartGameTab(); });
    n_.profileTab->OnClick([this] { GoToProfileTab(); });
    // The index is captured by value, so each star keeps its own rating: index 0 rates 1, index 4
    // rates 5.
    for (size_t i = 0; i < n_.stars->ChildCount(); ++i)
        n_.stars->Child(i).OnClick([this, i] { RateReview(static_cast<int>(i) + 1); });
    n_.closeReviewButton->OnClick([this] { CloseReview(); });
    n_.neverShowReviewButton->OnClick([this] { NewerShowReviewAgain(); });
    n_.retryConnectionButton->OnClick([this] {
        PlayMainButtonSound();
        if (links_.loadScene)
            links_.loadScene("Menu");
    });
    for (auto& [stage, comment] : n_.tutorialComments)
        comment->Child(0).OnClick([this] { ChooseNextTutorialButton(); });
    focusSubscription_ = focus.Subscribe([this](bool hasFocus) { OnApplicationFocus(hasFocus); });
    StartConnectionWatch();
}

GeneralMenuManager::~GeneralMenuManager() = default;

// The canvas comes last, so the badge, the guide and the rating prompt are already set up when it
// is revealed.
void GeneralMenuManager::OnReadyToPlay() {
    CheckNewPieces();
    StartTutorial();
    CheckReview();
    ShowCanvas();
}

// ---- The canvas and the loading screen

void GeneralMenuManager::ShowCanvas() {
    // Before the tutorial is passed the canvas replaces the loading screen at once, without a
    // fade.
    if (data_.mainData.tutorialStage == TutorialStage::TutorialPassed) {
        tweens_.Fade(*n_.canvas, 1, smoothShowSpeed);
        tweens_.Fade(*n_.canvasLoading, 0, smoothShowSpeed);
    } else {
        n_.canvas->opacity = 1;
        n_.canvasLoading->opacity = 0;
    }
}

// The action waits for the canvas to fade out, so a caller can leave the menu behind the loading
// screen. An empty action is allowed.
void GeneralMenuManager::HideCanvas(std::function<void()> act) {
    tweens_.Fade(*n_.canvasLoading, 1, smoothShowSpeed);
    tweens_.Fade(*n_.canvas, 0, smoothShowSpeed).OnComplete([act = std::move(act)] {
        if (act)
            act();
    });
}

// ---- Main tabs

void GeneralMenuManager::GoToNewPiecesTab() {
    // A tap on the open tab, or during a slide, is dropped and not queued.
    if (currentArea_ == n_.newPiecesArea || !isAnimationCompleted_)
        return;
    GoToTab(*n_.newPiecesArea);
    Call(links_.newPiecesChosen);
}

void GeneralMenuManager::GoToStartGameTab() {
    if (currentArea_ == n_.startGameArea || !isAnimationCompleted_)
        return;
    GoToTab(*n_.startGameArea);
    Call(links_.startGameChosen);
}

void GeneralMenuManager::GoToProfileTab() {
    if (currentArea_ == n_.profileArea || !isAnimationCompleted_)
        return;
    GoToTab(*n_.profileArea);
    Call(links_.profileChosen);
}

// If the screen maps evenly onto a world W wide starting at 0, this gives 1.5W - W/2 = W: an area
// moved by it lies one full width aside, just out of view.
float GeneralMenuManager::OffscreenX() const {
    // The screen point at one and a half widths, seen from the areas' resting centre.
    const ui::Ui& ui = n_.canvas->GetUi();
    return ui.ScreenToWorld({1.5f * ui.ScreenSize().x, 0}).x - ui.WorldSize().x / 2;
}

void GeneralMenuManager::GoToTab(ui::Node& target) {
    // Moving right (new pieces -> start game -> profile) brings the new tab in from the right.
    float d = 1;
    // From the profile both other tabs lie to the left, and from the start tab just the new pieces
    // do; the new-pieces tab keeps d at 1. With an offset of 1000, start game to new pieces puts
    // the new tab at -1000 and sends the old one to 1000.
    if (currentArea_ == n_.profileArea)
        d = -1;
    else if (currentArea_ == n_.startGameArea && &target == n_.newPiecesArea)
        d = -1;
    isAnimationCompleted_ = false;
    const float x = OffscreenX();
    target.SetActive(true);
    target.position.x = x * d;
    // The callback needs the area that is leaving, so it is held by reference here instead of
    // being read from currentArea_ later.
    ui::Node& old = *currentArea_;
    tweens_.MoveX(old, -x * d, mainAnimationSpeed, Ease::OutQuart).OnComplete([this, &old] {
        old.SetActive(false);
        old.position.x = 0;
        // The old area is already inactive, so the active one found here is the one that slid in.
        // This relies on no third area being active.
        for (ui::Node* area : {n_.newPiecesArea, n_.startGameArea, n_.profileArea}) {
            if (area->active) {
                currentArea_ = area;
                break;
            }
        }
        isAnimationCompleted_ = true;
        FitCutout();
    });
    // Has no callback of its own: it lasts as long as the old area's slide, whose callback
    // finishes the change.
    tweens_.MoveX(target, 0, mainAnimationSpeed, Ease::OutQuart);
    if (links_.playSound)
        links_.playSound(tabChangeSound);

    // The marker goes under the chosen tab, at a sixth, a half or five sixths of the screen.
    const ui::Ui& ui = n_.canvas->GetUi();
    const int width = static_cast<int>(ui.ScreenSize().x);
    // Multiplying before dividing keeps the integer result close: a width of 1000 gives 166, 500
    // or 833 pixels.
    const int pixelX = &target == n_.newPiecesArea ? width / 6
                       : &target == n_.profileArea ? width * 5 / 6
                                                   : width / 2;
    ui::Node& marker = *n_.selectedButtonArea;
    const ui::Vec2 at = marker.WorldPosition();
    // The marker moves along x and keeps its present height.
    tweens_.MoveWorld(marker, {ui.ScreenToWorld({static_cast<float>(pixelX), 0}).x, at.y},
                      mainAnimationSpeed, Ease::OutQuart);
}

// ---- Extra tabs and modal panels

void GeneralMenuManager::ShowExtraTab(ui::Node& extratab) {
    if (!isAnimationCompleted_)
        return;
    if (links_.playSound)
        links_.playSound(extraTabChangeSound);
    // Switching off first makes a tab that is already active go through an activation as well.
    extratab.SetActive(false);
    extratab.SetActive(true);
    // Undoes the pass-through that HideExtraTab leaves behind.
    extratab.blocksTouches = true;
    extratab.position.x = OffscreenX();
    // The tab may hold the guide's target (the piece description): the cut-out follows it in.
    tweens_.MoveX(extratab, 0, mainAnimationSpeed, Ease::OutQuart).OnComplete([this] {
        FitCutout();
    });
}

void GeneralMenuManager::HideExtraTab(ui::Node& extratab) {
    if (links_.playSound)
        links_.playSound(extraTabChangeSound);
    // A tab on its way out lets taps through to the screen it uncovers.
    extratab.blocksTouches = false;
    // The tab stays active until it is out of view, so the slide can be seen.
    tweens_.MoveX(extratab, OffscreenX(), mainAnimationSpeed, Ease::OutQuart)
        .OnComplete([&extratab] { extratab.SetActive(false); });
}

// The panel must have the backdrop as its first child and the block as its second. Opacity and
// scale are set to 0 before the tweens start, so a reopened panel animates from the beginning.
void GeneralMenuManager::ShowExtraAreaWithBackground(ui::Node& extraArea) {
    extraArea.SetActive(true);
    ui::Node& backdrop = extraArea.Child(0);
    ui::Node& block = extraArea.Child(1);
    backdrop.opacity = 0;
    backdrop.SetActive(true);
    tweens_.Fade(backdrop, extraAreaWithBackgroundAlphaTarget, extraAreaWithBackgroundAlphaSpeed);
    block.scale = {0, 0};
    // The guide's cut-out fits a control of the panel once the panel has its full size.
    tweens_.Scale(block, 1, extraAreaWithBackgroundBlockSpeed, Ease::OutBack).OnComplete([this] {
        FitCutout();
    });
}

// Closing takes half the opening time. The panel itself stays active here, so the action, run when
// the backdrop has faded, is where a caller deactivates it.
void GeneralMenuManager::HideExtraAreaWithBackground(ui::Node& extraArea,
                                                     std::function<void()> action) {
    PlayMainButtonSound();
    ui::Node& backdrop = extraArea.Child(0);
    ui::Node& block = extraArea.Child(1);
    tweens_.Scale(block, 0, extraAreaWithBackgroundBlockSpeed / 2, Ease::InBack);
    tweens_.Fade(backdrop, 0, extraAreaWithBackgroundAlphaSpeed / 2)
        .OnComplete([action = std::move(action)] {
            if (action)
                action();
        });
}

void GeneralMenuManager::PlayMainButtonSound() {
    if (links_.playSound)
        links_.playSound(mainButtonsSound);
}

// ---- The connection watch

void GeneralMenuManager::StartConnectionWatch() {
    // Step 1 once, then step 2 every 3 s for as long as the menu lives.
    auto first = std::make_shared<bool>(true);
    routines_.Add(scheduler_.Start(kFirstConnectionCheck, [this, first]() -> std::optional<double> {
        if (*first) {
            *first = false;
            // A single failed reading is enough at the start; later readings go through
            // CheckForConnetion, which wants three in a row.
            if (links_.isNetworkReachable && !links_.isNetworkReachable())
                ShowNoConnection();
            isUnreachable1_ = false;
            isUnreachable2_ = false;
        } else {
            CheckForConnetion();
        }
        return kConnectionCheckEvery;
    }));
}

// isUnreachable1_ holds the older of the last two readings and isUnreachable2_ the newer. With the
// network down from the reading at 5 s, that one sets the newer flag, 8 s sets both, and 11 s
// shows the panel. A reachable reading breaks the row. Without the hook nothing is watched.
void GeneralMenuManager::CheckForConnetion() {
    if (!links_.isNetworkReachable)
        return;
    const bool unreachable = !links_.isNetworkReachable();
    if (isUnreachable1_ && isUnreachable2_ && unreachable) {
        // Three unreachable readings in a row; they stay remembered, so the panel is shown
        // again at every reading while the connection stays down.
        Call(links_.onConnectionLost);
        ShowNoConnection();
        return;
    }
    isUnreachable1_ = isUnreachable2_;
    isUnreachable2_ = !links_.isNetworkReachable();
}

void GeneralMenuManager::ShowNoConnection() {
    log::Debug("No connection");
    n_.canvas->opacity = 1;
    ui::Node& panel = *n_.noConnectionErrorArea;
    // Repeated failed readings must not restart the opening animation of a panel already on
    // screen.
    if (!panel.active)
        ShowExtraAreaWithBackground(panel);
}

// ---- Focus

void GeneralMenuManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        pauseMoment_ = scheduler_.Now();
        Call(links_.onUnfocus);
        return;
    }
    // Gaining focus without an earlier loss has no time to measure and is ignored.
    if (!pauseMoment_)
        return;
    // Part seconds are cut off: 60.9 s counts as 60 and calls onFocus, while 61.0 s loads the menu
    // again and skips onFocus.
    const int secondsAway = static_cast<int>(std::floor(scheduler_.Now() - *pauseMoment_));
    pauseMoment_.reset();
    if (secondsAway >= kReloadAfterSecondsAway) {
        if (links_.loadScene)
            links_.loadScene("Menu");
    } else {
        Call(links_.onFocus);
    }
}

// ---- The new-pieces badge

void GeneralMenuManager::CheckNewPieces() {
    // The plain colour is set first, so a badge lit by an earlier check goes out once nothing is
    // left to take.
    n_.I_NewPieces->color = mainIconColor;
    const int points = data_.progressData.battlePassPoints;
    for (const auto& [id, gain] : data_.gains.gains) {
        const PieceType* taken = data_.battlePassGainsIsGotten.battlePassGainsIsGotten.get(id);
        // A gain lights the badge when it is reached and its record still says Neither; one
        // without a record does not count. With 120 points, an untaken gain needing 100 lights it
        // and one needing 150 does not. One such gain is enough.
        if (gain.progressNeed <= points && taken && *taken == PieceType::Neither) {
            n_.I_NewPieces->color = goodColor;
            return;
        }
    }
}

// ---- The rating prompt

void GeneralMenuManager::CheckReview() {
    if (data_.mainData.isNewerShowReviewAgain || !data_.progressData.isReviewRequired)
        return;
    // Read before the flag is set below: the first prompt hides the never-again button, and later
    // ones offer it.
    n_.neverShowReviewButton->SetActive(data_.mainData.isReviewRequireShowed);
    // The request is used up here, so the prompt does not return until it is raised again.
    data_.progressData.isReviewRequired = false;
    data_.mainData.isReviewRequireShowed = true;
    Call(links_.markForSave);
    for (size_t i = 0; i < n_.stars->ChildCount(); ++i)
        n_.stars->Child(i).opacity = kStarUnchosen;
    ShowExtraAreaWithBackground(*n_.reviewArea);
}

void GeneralMenuManager::RateReview(int rate) {
    PlayMainButtonSound();
    // A rating of 3 lights the stars at 0, 1 and 2; the second bound stops at the last star. The
    // opacity is also how CloseReview learns the rating.
    for (int i = 0; i < rate && i < static_cast<int>(n_.stars->ChildCount()); ++i)
        n_.stars->Child(static_cast<size_t>(i)).opacity = 1;
    routines_.Add(scheduler_.After(kReviewCloseDelay, [this] { CloseReview(); }));
}

void GeneralMenuManager::CloseReview() {
    PlayMainButtonSound();
    ui::Node& panel = *n_.reviewArea;
    HideExtraAreaWithBackground(panel, [&panel] { panel.SetActive(false); });
    // The fifth star is opaque after a rating of 5, so lower ratings and a plain close do not open
    // the link. The stars node must have at least five children.
    if (n_.stars->Child(4).opacity == 1 && links_.openLink)
        links_.openLink(settings_.storeLink);
}

void GeneralMenuManager::NewerShowReviewAgain() {
    PlayMainButtonSound();
    // From now on CheckReview returns before it touches the request or the panel; the save mark
    // below carries this choice into the stored data.
    data_.mainData.isNewerShowReviewAgain = true;
    ui::Node& panel = *n_.reviewArea;
    HideExtraAreaWithBackground(panel, [&panel] { panel.SetActive(false); });
    Call(links_.markForSave);
}

}  // namespace chess
