// The menu shell, headless on a manual clock: tab slides and the marker, presses during a slide,
// extra tabs and modal panels, the connection watch's readings, focus (60 s and 61 s away), the
// new-pieces badge, the rating prompt, and the guide through the menu with its cut-out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/assets_path.h"
#include "data/game_data_loader.h"
#include "menu/battle_pass_layout.h"
#include "menu/buttle_pass_manager.h"
#include "menu/collection_manager.h"
#include "menu/general_menu_manager.h"
#include "menu/menu_style.h"
#include "menu/new_pieces_manager.h"
#include "menu/piece_info_manager.h"
#include "menu/tests/collection_links.h"
#include "platform/random/random.h"
#include "platform/schedule/clock.h"
#include "platform/ui/ui.h"

namespace chess {
namespace {

// Each test gets the whole shell in memory, with no backend: links to the outside only record what
// was asked, and time moves when Advance is called. Tests set records in data_, start the shell
// with OnReadyToPlay where they need it, and step the clock past a slide before the next tab
// press, which would otherwise be ignored.
class GeneralMenuTest : public ::testing::Test {
  protected:
    GeneralMenuTest() {
        LoadGameDataOrExit(data_);  // with the balance tables: the rareness weights draw
        // With the guide passed, OnReadyToPlay starts no guide; a test that wants one sets its
        // stage first.
        data_.mainData.tutorialStage = TutorialStage::TutorialPassed;
        Build();
    }

    // Makes the screen and its managers anew while data_ and the recorded counters stay, so a
    // second call in a test acts like reopening the menu with the same records. The managers go in
    // the reverse of the order they are made in, and before the nodes they were given are
    // destroyed.
    void Build() {
        newPieces_.reset();
        track_.reset();
        menu_.reset();
        pieceInfo_.reset();
        squad_.reset();
        ui_.Root().DestroyChildren();
        nodes_ = BuildMenuScreen(ui_.Root(), ui_.WorldSize());
        trackNodes_ = BuildBattlePassTab(*nodes_.newPiecesArea);
        revealNodes_ = BuildNewPieceArea(*nodes_.panels);
        CollectionLinks collection;
        collection.markForSave = [this] { ++marks_; };
        // The links capture the optionals themselves, not the managers inside, so they can be set
        // up while pieceInfo_ and menu_ are still empty. They must not be called until Build has
        // filled them.
        test::LinkEditorToPanelAndShell(collection, pieceInfo_, menu_);
        squad_.emplace(*nodes_.startGameArea, data_, tweens_, scheduler_, collection);
        PieceInfoLinks pieceInfo;
        test::LinkPanelToShell(pieceInfo, menu_);
        pieceInfo_.emplace(*nodes_.extraTabs, ui_.WorldSize(), data_, tweens_, scheduler_, nullptr,
                           pieceInfo);
        MenuLinks links;
        links.playSound = [this](const std::string& s) { sounds_.push_back(s); };
        // Read at each call, so a test can cut the network by flipping reachable_.
        links.isNetworkReachable = [this] { return reachable_; };
        links.openLink = [this](const std::string& link) { links_.push_back(link); };
        links.loadScene = [this](const std::string& scene) { scenes_.push_back(scene); };
        links.markForSave = [this] { ++marks_; };
        links.onUnfocus = [this] { ++unfocused_; };
        links.onFocus = [this] { ++focused_; };
        links.onConnectionLost = [this] { ++lost_; };
        links.newPiecesChosen = [this] { newPieces_->OnTabChoosed(); };
        links.startGameChosen = [this] { squad_->RefreshCollection(); };
        MenuGuideTargets targets;
        targets.tutorialButtons = {
            {TutorialStage::NewPieceTab, nodes_.newPiecesTab},
            {TutorialStage::StartGameTab, nodes_.startGameTab},
            {TutorialStage::ChangeSquad, &squad_->changeSquadButton()},
            {TutorialStage::HidePieceInfo, &pieceInfo_->closeBlock()},
            {TutorialStage::SaveSquad, &squad_->confirmSquadChangesButton()},
        };
        // For a step in this set the press itself does not advance the guide;
        // ChooseNextTutorialButton is called once the control's effect is done. ChangeSquad waits
        // for the fade into editing, and CloseNewPiece for the reveal panel to be gone.
        targets.advancedElsewhere = {TutorialStage::ChangeSquad};
        // These steps ask for no other control, so each points at its own comment, whose Next
        // button advances the guide.
        for (auto stage : {TutorialStage::TutorialInfo, TutorialStage::GameCyscleInfo,
                           TutorialStage::OtherTabsInfo, TutorialStage::WhoWhitePlayed})
            targets.tutorialButtons[stage] = nodes_.tutorialComments.at(stage);
        targets.tutorialButtons[TutorialStage::CloseNewPiece] = revealNodes_.newPieceBlock;
        targets.advancedElsewhere.insert(TutorialStage::CloseNewPiece);
        targets.areas = {{TutorialStage::GetNewPiece, nodes_.newPiecesArea}};
        targets.futurePieces = trackNodes_.track;
        targets.squadParameters = &squad_->squadParameters();
        targets.collectionScrollRect = &squad_->collectionScrollRect();
        targets.pieceDescriptionScrollRect = &pieceInfo_->pieceDescriptionScrollRect();
        // Looked up at call time, because the gains' blocks appear only once the track has been
        // filled.
        targets.findGain = [this](GainID id) { return GainBlock(id); };
        targets.findSquadBlock = [this](PieceType type) -> ui::Node* {
            SGPieceBlock* block = squad_->BlockOf(type);
            return block ? &block->node() : nullptr;
        };
        menu_.emplace(nodes_, data_, tweens_, scheduler_, focus_, links, targets,
                      MenuSettings{"https://store.example/chess"});
        BattlePassLinks trackLinks;
        // The track and the reveal panel need each other: the track asks newPieces_ for a piece
        // through a link, while newPieces_ takes *track_ directly. So track_ is made first and, in
        // the resets above, goes last of the two.
        trackLinks.getPiece = [this] { return newPieces_->GetPiece(); };
        trackLinks.markForSave = [this] { ++marks_; };
        trackLinks.checkNewPieces = [this] { menu_->CheckNewPieces(); };
        trackLinks.onRebuilt = [this] { menu_->OnRewardsTrackRebuilt(); };
        track_.emplace(trackNodes_, data_, trackLinks);
        NewPiecesLinks pieceLinks;
        pieceLinks.showPanel = [this](ui::Node& panel) {
            menu_->ShowExtraAreaWithBackground(panel);
        };
        pieceLinks.hidePanel = [this](ui::Node& panel, std::function<void()> done) {
            menu_->HideExtraAreaWithBackground(panel, std::move(done));
        };
        pieceLinks.chooseNextTutorialButton = [this] { menu_->ChooseNextTutorialButton(); };
        newPieces_.emplace(revealNodes_, data_, scheduler_, random_, *track_, pieceLinks);
    }

    // Null before the track exists or holds the gain. The menu is made before the track, so a
    // lookup could come that early.
    ui::Node* GainBlock(GainID id) const {
        const BattlePassGainScript* gain = track_ ? track_->FindGain(id) : nullptr;
        return gain ? &gain->Block() : nullptr;
    }

    void Advance(double seconds) { scheduler_.AdvanceBy(clock_, seconds); }
    // Goes through the ui's touch handling at the control's centre, so the control must really be
    // reachable there; Press below calls the handler directly.
    void Tap(ui::Node* control) {
        ASSERT_TRUE(control->IsActiveInHierarchy()) << control->name;
        ui_.Tap(control->WorldRect().Center());
    }
    // Presses a control of the scrolled squad list, wherever the list stands.
    void Press(ui::Node& control) {
        ASSERT_TRUE(control.IsActiveInHierarchy() && control.IsInteractableInHierarchy())
            << control.name;
        control.button->onClick();
    }
    // Tells whether the node is active in its hierarchy, not whether it can be seen: a node faded
    // to opacity 0 may still count as shown.
    bool Shown(const ui::Node* node) const { return node->IsActiveInHierarchy(); }
    ui::Node* Comment(TutorialStage stage) { return nodes_.tutorialComments.at(stage); }
    // The cut-out's hole lies over the node (within tween rounding).
    void ExpectHoleOver(const ui::Node& node) {
        // Without a hole this leaves the helper before the value is read, but the calling test
        // goes on.
        ASSERT_TRUE(menu_->cutout().Hole()) << node.name;
        const ui::Rect hole = *menu_->cutout().Hole(), rect = node.WorldRect();
        EXPECT_NEAR(hole.x, rect.x, 0.01f) << node.name;
        EXPECT_NEAR(hole.y, rect.y, 0.01f) << node.name;
        EXPECT_NEAR(hole.width, rect.width, 0.01f) << node.name;
        EXPECT_NEAR(hole.height, rect.height, 0.01f) << node.name;
    }

    // Members are destroyed from the bottom up, so the managers go in the same order as in Build,
    // and before the tweens, scheduler and clock they use.
    ManualClock clock_;
    Scheduler scheduler_{clock_};
    ui::Ui ui_{scheduler_};
    ui::Tweens tweens_{scheduler_};
    FocusNotifier focus_;
    GameData data_;
    MenuNodes nodes_;
    BattlePassNodes trackNodes_;
    NewPieceAreaNodes revealNodes_;
    // A fixed seed makes the piece draws repeat from run to run.
    Random random_{1};
    std::optional<CollectionManager> squad_;
    std::optional<PieceInfoManager> pieceInfo_;
    std::optional<GeneralMenuManager> menu_;
    std::optional<ButtlePassManager> track_;
    std::optional<NewPiecesManager> newPieces_;
    std::vector<std::string> sounds_, links_, scenes_;
    bool reachable_ = true;
    int marks_ = 0, unfocused_ = 0, focused_ = 0, lost_ = 0;
};

TEST_F(GeneralMenuTest, TabsSlideInTheirDirectionAndIgnorePressesDuringASlide) {
    menu_->OnReadyToPlay();
    Advance(1);
    EXPECT_EQ(menu_->currentArea(), nodes_.startGameArea);
    const float width = ui_.WorldSize().x;

    Tap(nodes_.profileTab);
    EXPECT_FALSE(menu_->isAnimationCompleted());
    EXPECT_FLOAT_EQ(nodes_.profileArea->position.x, width);  // in from the right
    // Presses while the slide runs do nothing, nor does the tab already chosen.
    Tap(nodes_.newPiecesTab);
    EXPECT_FALSE(Shown(nodes_.newPiecesArea));
    Advance(menu_style::mainAnimationSpeed + 0.01);
    EXPECT_TRUE(menu_->isAnimationCompleted());
    EXPECT_EQ(menu_->currentArea(), nodes_.profileArea);
    EXPECT_FALSE(nodes_.startGameArea->active);
    // The marker stands at the middle of the last of three equal tabs: 5/6 of the width, as the
    // first is at 1/6.
    EXPECT_FLOAT_EQ(nodes_.selectedButtonArea->WorldPosition().x, width * 5 / 6);
    const size_t sounds = sounds_.size();
    Tap(nodes_.profileTab);
    EXPECT_TRUE(menu_->isAnimationCompleted());
    EXPECT_EQ(sounds_.size(), sounds);

    Tap(nodes_.newPiecesTab);
    EXPECT_FLOAT_EQ(nodes_.newPiecesArea->position.x, -width);  // in from the left
    Advance(menu_style::mainAnimationSpeed + 0.01);
    EXPECT_EQ(menu_->currentArea(), nodes_.newPiecesArea);
    // The cast makes this an integer division: a width of 1000 gives 166, not 166.67.
    EXPECT_FLOAT_EQ(nodes_.selectedButtonArea->WorldPosition().x, static_cast<int>(width) / 6);
    EXPECT_EQ(sounds_.back(), menu_style::tabChangeSound);
    // The tab's hook filled the rewards track.
    EXPECT_NE(GainBlock(GainID::FreePiece0), nullptr);
}

TEST_F(GeneralMenuTest, ExtraTabsAndModalPanelsComeAndGo) {
    ui::Node& extra = nodes_.extraTabs->AddChild("Extra").Stretch();
    extra.SetActive(false);
    menu_->ShowExtraTab(extra);
    EXPECT_TRUE(extra.active);
    Advance(menu_style::mainAnimationSpeed + 0.01);
    EXPECT_FLOAT_EQ(extra.position.x, 0);
    EXPECT_TRUE(extra.blocksTouches);
    menu_->HideExtraTab(extra);
    EXPECT_FALSE(extra.blocksTouches);  // taps reach the screen it uncovers
    Advance(menu_style::mainAnimationSpeed + 0.01);
    EXPECT_FALSE(extra.active);

    // The review panel serves as a sample of the layout these calls work on: child 0 is the
    // background that fades, child 1 the content that grows from scale 0 to 1.
    ui::Node& panel = *nodes_.reviewArea;
    menu_->ShowExtraAreaWithBackground(panel);
    EXPECT_FLOAT_EQ(panel.Child(1).scale.x, 0);
    Advance(1);
    EXPECT_FLOAT_EQ(panel.Child(0).opacity, menu_style::extraAreaWithBackgroundAlphaTarget);
    EXPECT_FLOAT_EQ(panel.Child(1).scale.x, 1);
    bool out = false;
    menu_->HideExtraAreaWithBackground(panel, [&] { out = true; });
    Advance(1);
    EXPECT_TRUE(out);
    EXPECT_FLOAT_EQ(panel.Child(0).opacity, 0);
}

TEST_F(GeneralMenuTest, ThreeUnreachableReadingsInARowShowTheConnectionPanel) {
    // The steps follow readings at 2 s and then every 3 s: good at 2, bad at 5, 8 and 11. The
    // panel comes at 11 s, and the failed reading at 14 s reports the loss again.
    Advance(2);  // the first check finds the network
    reachable_ = false;
    Advance(3);  // one unreachable reading
    Advance(3);  // two
    EXPECT_FALSE(Shown(nodes_.noConnectionErrorArea));
    EXPECT_EQ(lost_, 0);
    Advance(3);  // the third in a row
    EXPECT_TRUE(Shown(nodes_.noConnectionErrorArea));
    EXPECT_EQ(lost_, 1);
    Advance(3);
    EXPECT_EQ(lost_, 2);  // again at every reading while it stays down
}

// The first reading alone decides here, with no run of three. The canvas must be at full opacity
// even though the test never called OnReadyToPlay, or the panel could not be seen.
TEST_F(GeneralMenuTest, NoNetworkAtTheFirstCheckShowsThePanelAtOnce) {
    reachable_ = false;
    Advance(2);
    EXPECT_TRUE(Shown(nodes_.noConnectionErrorArea));
    EXPECT_FLOAT_EQ(nodes_.canvas->opacity, 1);
    Advance(1);
    Tap(nodes_.retryConnectionButton);
    EXPECT_EQ(scenes_, std::vector<std::string>{"Menu"});
}

TEST_F(GeneralMenuTest, SixtyOneSecondsAwayReloadTheMenuAndSixtyDoNot) {
    focus_.SetWindowFocused(false);
    EXPECT_EQ(unfocused_, 1);
    // Exactly 60 s still counts as a short absence: onFocus runs and nothing reloads. One second
    // more loads the Menu scene instead and onFocus is not called, which is why focused_ stays 1
    // below. The second absence uses minimizing, so both ways of leaving the window are covered.
    Advance(60);
    focus_.SetWindowFocused(true);
    EXPECT_EQ(focused_, 1);
    EXPECT_TRUE(scenes_.empty());

    focus_.SetWindowMinimized(true);
    Advance(61);
    focus_.SetWindowMinimized(false);
    EXPECT_EQ(scenes_, std::vector<std::string>{"Menu"});
    EXPECT_EQ(focused_, 1);
}

TEST_F(GeneralMenuTest, TheBadgeShowsAGainThatCanBeTaken) {
    const GainID first = data_.gains.gains.begin()->first;
    // A gain is taken once a piece is recorded for it; Neither means it is still open. Filling
    // them all with a Queen leaves none to take, whatever the points.
    for (auto& [id, kind] : data_.battlePassGainsIsGotten.battlePassGainsIsGotten)
        kind = PieceType::Queen;
    data_.progressData.battlePassPoints = 1000000;
    menu_->CheckNewPieces();
    EXPECT_EQ(nodes_.I_NewPieces->color, menu_style::mainIconColor);
    data_.battlePassGainsIsGotten.battlePassGainsIsGotten[first] = PieceType::Neither;
    menu_->CheckNewPieces();
    EXPECT_EQ(nodes_.I_NewPieces->color, menu_style::goodColor);
    // With points below 0 the open gain is out of reach, so the badge goes back although nothing
    // was taken.
    data_.progressData.battlePassPoints = -1;
    menu_->CheckNewPieces();
    EXPECT_EQ(nodes_.I_NewPieces->color, menu_style::mainIconColor);
}

TEST_F(GeneralMenuTest, TheRatingPromptOpensTheStoreOnlyForFiveStars) {
    const struct {
        int stars;
        bool store;
    } cases[] = {{5, true}, {4, false}};
    for (const auto& c : cases) {
        links_.clear();
        data_.progressData.isReviewRequired = true;
        menu_->OnReadyToPlay();
        ASSERT_TRUE(Shown(nodes_.reviewArea)) << c.stars;
        EXPECT_FALSE(data_.progressData.isReviewRequired);
        Advance(1);
        // The stars count from 0: five stars is child 4, four is child 3.
        Tap(&nodes_.stars->Child(static_cast<size_t>(c.stars - 1)));
        Advance(0.2);
        EXPECT_EQ(links_.size(), c.store ? 1u : 0u) << c.stars;
        Advance(1);
        EXPECT_FALSE(Shown(nodes_.reviewArea));
        Build();
    }
    // Shown once per request; the never-again control from the second prompt on, and then
    // never again.
    data_.mainData.isReviewRequireShowed = false;
    // The prompts in the cases above count as earlier ones, so isReviewRequireShowed has to be
    // false again for this one to pass as the first.
    data_.progressData.isReviewRequired = true;
    menu_->OnReadyToPlay();
    EXPECT_FALSE(Shown(nodes_.neverShowReviewButton));
    menu_->CloseReview();
    Advance(1);
    EXPECT_TRUE(links_.empty());
    data_.progressData.isReviewRequired = true;
    // Build keeps data_, so the new menu knows that a prompt has been shown before.
    Build();
    menu_->OnReadyToPlay();
    ASSERT_TRUE(Shown(nodes_.neverShowReviewButton));
    Advance(1);
    const int marks = marks_;
    Tap(nodes_.neverShowReviewButton);
    EXPECT_TRUE(data_.mainData.isNewerShowReviewAgain);
    EXPECT_EQ(marks_, marks + 1);
    // A new request is raised, so only the player's refusal can keep the prompt away.
    data_.progressData.isReviewRequired = true;
    Build();
    menu_->OnReadyToPlay();
    EXPECT_FALSE(Shown(nodes_.reviewArea));
}

TEST_F(GeneralMenuTest, TheGuideWalksFromTutorialInfoToTheEnd) {
    // The guide takes its stage from the records, so it is set before OnReadyToPlay. From here
    // each stage follows from the last, and the ASSERTs on the stage stop the test at a step that
    // goes wrong, as later presses would mean nothing.
    data_.mainData.tutorialStage = TutorialStage::TutorialInfo;
    menu_->OnReadyToPlay();
    EXPECT_TRUE(Shown(nodes_.TutorialSystem));
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::TutorialInfo);
    EXPECT_FLOAT_EQ(nodes_.canvas->opacity, 1);  // at once during the guide
    EXPECT_FALSE(menu_->cutout().Hole());        // the whole screen dark
    EXPECT_TRUE(Shown(Comment(TutorialStage::TutorialInfo)));
    // Child 0 of a comment is its Next button. It shows where the comment has to advance the guide
    // and is hidden where the highlighted control does.
    Tap(&Comment(TutorialStage::TutorialInfo)->Child(0));
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::NewPieceTab);
    EXPECT_FALSE(Shown(Comment(TutorialStage::TutorialInfo)));
    ExpectHoleOver(*nodes_.newPiecesTab);
    EXPECT_FALSE(Shown(&Comment(TutorialStage::NewPieceTab)->Child(0)));  // the tab advances

    // The tab's own action runs first: the rewards track is built when GetNewPiece looks for
    // the FreePiece0 gain.
    Tap(nodes_.newPiecesTab);
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::GetNewPiece);
    Advance(1);
    ui::Node* firstGain = GainBlock(GainID::FreePiece0);
    ExpectHoleOver(*firstGain);
    EXPECT_FALSE(Shown(&Comment(TutorialStage::GetNewPiece)->Child(0)));  // the gain advances
    // Taking the gain draws the Crossbow while the stage is still GetNewPiece; the reveal
    // panel's close control is the next stage's element, and its closing advances.
    const int crossbows = data_.piecesInStock.pieceTypeAmount[PieceType::Crossbow];
    Tap(&firstGain->Child(0));
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::CloseNewPiece);
    EXPECT_EQ(data_.piecesInStock.pieceTypeAmount[PieceType::Crossbow], crossbows + 1);
    EXPECT_EQ(*data_.battlePassGainsIsGotten.battlePassGainsIsGotten.get(GainID::FreePiece0),
              PieceType::Crossbow);
    Advance(1);
    ExpectHoleOver(*revealNodes_.newPieceBlock);
    EXPECT_FALSE(Shown(&Comment(TutorialStage::CloseNewPiece)->Child(0)));
    Tap(revealNodes_.closeButton);
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::CloseNewPiece);  // until it is out
    Advance(1);
    EXPECT_FALSE(Shown(revealNodes_.newPieceArea));
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::FuturePieces);
    ExpectHoleOver(track_->futurePieces());
    Tap(&Comment(TutorialStage::FuturePieces)->Child(0));
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::StartGameTab);
    Tap(nodes_.startGameTab);
    Advance(1);
    // The refresh of the tab does not pass the change-squad step: the editing mode does.
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::ChangeSquad);
    ExpectHoleOver(squad_->changeSquadButton());
    EXPECT_FALSE(Shown(&Comment(TutorialStage::ChangeSquad)->Child(0)));
    Tap(&squad_->changeSquadButton());
    Advance(2.5);  // the editing mode fades in, then the list's scroll effect runs
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::ShowNewPieceInfo);
    // Both blocks are used again after the info panel has come and gone, so the editor must keep
    // the same block objects throughout.
    SGPieceBlock& crossbow = *squad_->BlockOf(PieceType::Crossbow);
    SGPieceBlock& bishop = *squad_->BlockOf(PieceType::Bishop);
    ExpectHoleOver(crossbow.clickOnFigureButtonTransform());
    Press(crossbow.clickOnFigureButtonTransform().Child(0));
    Advance(1);
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::CheckDecription);
    EXPECT_TRUE(Shown(&pieceInfo_->pieceInfoArea()));
    // Fitted again once the panel has slid in.
    ExpectHoleOver(pieceInfo_->pieceDescriptionScrollRect());
    Tap(&Comment(TutorialStage::CheckDecription)->Child(0));
    Advance(3);
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::HidePieceInfo);
    EXPECT_FALSE(Shown(&Comment(TutorialStage::HidePieceInfo)->Child(0)));
    Tap(&pieceInfo_->closeBlock().Child(0));
    Advance(1);
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::SquadResources1);
    ExpectHoleOver(squad_->squadParameters());
    Tap(&Comment(TutorialStage::SquadResources1)->Child(0));
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::IncreaseNewPieceAmount);
    // Eight pieces become nine, so the save button stays hidden until a Bishop goes out below: 9 -
    // 1 = 8.
    Press(crossbow.plus().Child(0));
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::SquadResources2);
    EXPECT_FALSE(Shown(&squad_->confirmSquadChangesButton()));  // nine pieces
    Tap(&Comment(TutorialStage::SquadResources2)->Child(0));
    Advance(3);
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::DecreaseBishopAmount);
    Press(bishop.minus().Child(0));
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::SquadResources3);
    Tap(&Comment(TutorialStage::SquadResources3)->Child(0));
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::SaveSquad);
    EXPECT_FALSE(Shown(&Comment(TutorialStage::SaveSquad)->Child(0)));
    Tap(&squad_->confirmSquadChangesButton());
    // Read right after the tap, so the save must write the squad at once, without waiting for a
    // fade. Two Bishops less one leaves 1.
    EXPECT_EQ(*data_.piecesInSquad.pieceTypeAmount.get(PieceType::Crossbow), 1);
    EXPECT_EQ(*data_.piecesInSquad.pieceTypeAmount.get(PieceType::Bishop), 1);
    Advance(1);
    // There is no control to press in these three stages: each is passed by its own Next, and the
    // last one ends the guide.
    for (TutorialStage stage : {TutorialStage::GameCyscleInfo, TutorialStage::OtherTabsInfo,
                                TutorialStage::WhoWhitePlayed}) {
        ASSERT_EQ(data_.mainData.tutorialStage, stage);
        if (stage == TutorialStage::GameCyscleInfo) {
            EXPECT_FALSE(menu_->cutout().Hole());
        }
        Tap(&Comment(stage)->Child(0));
    }
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::TutorialPassed);
    EXPECT_FALSE(Shown(nodes_.TutorialSystem));
    EXPECT_FALSE(menu_->isNowTutorial());
    EXPECT_GE(marks_, 1);

    // Controls that carried the guide's advance leave the stage as it is.
    Tap(nodes_.newPiecesTab);
    Advance(1);
    Tap(nodes_.startGameTab);
    Advance(1);
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::TutorialPassed);
}

TEST_F(GeneralMenuTest, AGuideControlThatCannotBePressedLeavesTheStepToTheComment) {
    // No Crossbow owned: the plus of its block is locked and gives the step to the comment's
    // Next; so does the save of a squad outside its limits.
    menu_->GoToNewPiecesTab();
    Advance(1);
    // The StartGameTab step needs a press on the start tab, and a press on the tab already chosen
    // does nothing, hence the move to another tab first. Setting the stage by hand also skips the
    // step that would have given a Crossbow.
    data_.mainData.tutorialStage = TutorialStage::StartGameTab;
    menu_->OnReadyToPlay();
    Advance(1);
    Tap(nodes_.startGameTab);
    Advance(1);
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::ChangeSquad);
    Tap(&squad_->changeSquadButton());
    Advance(2.5);
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::ShowNewPieceInfo);
    ExpectHoleOver(squad_->BlockOf(PieceType::Crossbow)->clickOnFigureButtonTransform());
    // Jumps over the panel steps: from SquadResources1 one call moves to the step with the plus,
    // which is locked because no Crossbow is owned.
    data_.mainData.tutorialStage = TutorialStage::SquadResources1;
    menu_->ChooseNextTutorialButton();
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::IncreaseNewPieceAmount);
    EXPECT_TRUE(Shown(&Comment(TutorialStage::IncreaseNewPieceAmount)->Child(0)));
    // The plus was not pressed, so the squad still has eight pieces. Taking a Bishop out then
    // leaves 7, and the save button is hidden for the wrong count.
    Tap(&Comment(TutorialStage::IncreaseNewPieceAmount)->Child(0));
    Tap(&Comment(TutorialStage::SquadResources2)->Child(0));
    Advance(2);
    Press(squad_->BlockOf(PieceType::Bishop)->minus().Child(0));  // seven pieces
    Tap(&Comment(TutorialStage::SquadResources3)->Child(0));
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::SaveSquad);
    EXPECT_FALSE(Shown(&squad_->confirmSquadChangesButton()));
    EXPECT_TRUE(Shown(&Comment(TutorialStage::SaveSquad)->Child(0)));
}

TEST_F(GeneralMenuTest, TheSquadListScrollsAtTheCrossbowStep) {
    data_.mainData.tutorialStage = TutorialStage::ShowNewPieceInfo;
    // The list is filled first, since findSquadBlock gives null for a kind without a block and the
    // step would have nothing to aim at.
    squad_->RefreshCollection();
    menu_->OnReadyToPlay();
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::ShowNewPieceInfo);
    Advance(1.5);
    // Measured after the effect has had 1.5 s to run; the narrow tolerance checks the resting
    // place, not a point on the way.
    EXPECT_NEAR(squad_->collectionScrollRect().scrollView->normalizedPosition.y, 0.9f, 1e-4);
}

}  // namespace
}  // namespace chess
