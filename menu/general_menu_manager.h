#pragma once
// GeneralMenuManager: the shell of the menu scene. It owns what the menu's screens share: the
// three main tabs that slide in and out under a marker, extra tabs that slide in from the
// right, modal panels over a darkened backdrop, the fade between the menu and the loading
// screen, the watch on the network connection, what a loss and a return of focus do (61 s or
// more away reloads the menu), the badge of a waiting rewards-track gain, the store-rating
// prompt, and the guide through the menu (tutorial stages 4 to 22) with its cut-out overlay.
//
// Usage (the menu scene):
//   GeneralMenuManager menu(nodes, data, tweens, scheduler, focus, links, settings);
//   sub = startMenu.Subscribe([&] { menu.OnReadyToPlay(); });

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "data/game_data.h"
#include "menu/menu_layout.h"
#include "platform/device/focus.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/cutout_overlay.h"
#include "platform/ui/tween.h"

namespace chess {

// What the shell reaches outside itself. Empty hooks are left out.
struct MenuLinks {
    std::function<void(const std::string& sound)> playSound;
    // One reading of the network's reachability.
    std::function<bool()> isNetworkReachable;
    std::function<void(const std::string& link)> openLink;
    std::function<void(const std::string& scene)> loadScene;
    // Marks the cloud data for the next auto-save (isNeedToSave).
    std::function<void()> markForSave;
    // Queue matchmaking and the friend-invitation watch: the app lost focus, got it back, or
    // lost its connection.
    std::function<void()> onUnfocus;
    std::function<void()> onFocus;
    std::function<void()> onConnectionLost;
    // The main tabs' hooks (OnTabChoosed of their screens), by tab.
    std::function<void()> newPiecesChosen, startGameChosen, profileChosen;
};

// What the guide points at. Elements that other screens own are found when the guide needs
// them; a stage whose element is not there yet advances by its comment's "Next" control, and
// its cut-out fits the screen area that holds the element.
struct MenuGuideTargets {
    std::map<TutorialStage, ui::Node*> tutorialButtons;
    std::map<TutorialStage, ui::Node*> areas;  // a stage's area when its element is missing
    ui::Node* futurePieces = nullptr;
    ui::Node* squadParameters = nullptr;
    ui::Node* pieceDescriptionScrollRect = nullptr;  // null: the squad list stands in
    ui::Node* collectionScrollRect = nullptr;
    std::function<ui::Node*(GainID)> findGain;           // a gain block of the rewards track
    std::function<ui::Node*(PieceType)> findSquadBlock;  // a kind's block of the squad list
    // Stages advanced by another screen's event (7: the reveal panel closed; 10: the editing
    // mode faded in) when that screen exists.
    std::set<TutorialStage> advancedElsewhere;
};

struct MenuSettings {
    std::string storeLink;
};

class GeneralMenuManager {
  public:
    GeneralMenuManager(MenuNodes& nodes, GameData& data, ui::Tweens& tweens, Scheduler& scheduler,
                       FocusNotifier& focus, MenuLinks links, MenuGuideTargets targets,
                       MenuSettings settings);
    ~GeneralMenuManager();
    GeneralMenuManager(const GeneralMenuManager&) = delete;
    GeneralMenuManager& operator=(const GeneralMenuManager&) = delete;

    // On startMenu: the badge, the guide, the rating prompt, then the menu fades in.
    void OnReadyToPlay();

    void GoToNewPiecesTab();
    void GoToStartGameTab();
    void GoToProfileTab();
    void ShowCanvas();
    void HideCanvas(std::function<void()> act);
    void ShowExtraTab(ui::Node& extratab);
    void HideExtraTab(ui::Node& extratab);
    void ShowExtraAreaWithBackground(ui::Node& extraArea);
    void HideExtraAreaWithBackground(ui::Node& extraArea, std::function<void()> action);
    void PlayMainButtonSound();
    void CheckNewPieces();
    void ChooseNextTutorialButton();
    // The rewards track was built afresh: while the guide points at its first gain, it points
    // at the new block.
    void OnRewardsTrackRebuilt();
    void RateReview(int rate);
    void CloseReview();
    void NewerShowReviewAgain();

    // Focus changes (from the FocusNotifier).
    void OnApplicationFocus(bool hasFocus);

    ui::Node* currentArea() const { return currentArea_; }
    bool isAnimationCompleted() const { return isAnimationCompleted_; }
    bool isNowTutorial() const { return isNowTutorial_; }
    const ui::CutoutOverlay& cutout() const { return *cutout_; }
    // enterCount: filled by the cloud-save loader; the menu does not use it.
    int enterCount = 0;

  private:
    enum class Attach { None, Own, FirstChild };

    void GoToTab(ui::Node& target);
    float OffscreenX() const;
    void StartConnectionWatch();
    void CheckForConnetion();
    void ShowNoConnection();
    void CheckReview();
    void StartTutorial();
    static Attach AttachRule(TutorialStage stage);
    // The control the stage's advance is attached to, or nullptr when the element (or its
    // control) is not there.
    ui::Node* AdvanceControl(TutorialStage stage) const;
    void AttachAdvance(TutorialStage stage);
    void FindFirstGain();
    void FindSquadTargets();
    void StartScrollEffects(TutorialStage stage);
    void FitCutout();
    ui::Node* CutoutTarget(TutorialStage stage) const;
    void ShowComment(TutorialStage previous, TutorialStage stage);
    void OfferCommentWhenBlocked(TutorialStage stage);
    void PlaceCommentClearOfHole(ui::Node& comment);

    MenuNodes& n_;
    GameData& data_;
    ui::Tweens& tweens_;
    Scheduler& scheduler_;
    MenuLinks links_;
    MenuGuideTargets targets_;
    MenuSettings settings_;
    FocusSubscription focusSubscription_;
    RoutineGroup routines_;
    std::unique_ptr<ui::CutoutOverlay> cutout_;

    ui::Node* currentArea_;
    bool isAnimationCompleted_ = true;
    std::optional<double> pauseMoment_;
    bool isUnreachable1_ = false;
    bool isUnreachable2_ = false;
    bool isNowTutorial_ = false;
    std::set<TutorialStage> attached_;  // stages whose advance is on a control already
    std::optional<float> commentY_;     // where the comments stand when nothing is under them
};

}  // namespace chess
