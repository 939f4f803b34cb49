// The matchmaking panels as MatchMakingManager's hooks drive them, headless on a manual clock:
// the search panel slides in as an extra tab and out again, the time waited, the invitation
// banner with its sender and countdown, and the sending panel's fill bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data_loader.h"
#include "menu/general_menu_manager.h"
#include "menu/match_making_panels.h"
#include "menu/menu_style.h"
#include "platform/schedule/clock.h"
#include "platform/ui/ui.h"

namespace chess {
namespace {

// Builds the menu and its matchmaking panels without a backend and calls the hooks in screen_
// directly. Sounds and scene loads are recorded, not performed.
class MatchMakingPanelsTest : public ::testing::Test {
  protected:
    MatchMakingPanelsTest() {
        LoadGameDataOrExit(data_);
        // Set before the menu manager is built, so it starts with the tutorial already behind the
        // player.
        data_.mainData.tutorialStage = TutorialStage::TutorialPassed;
        MenuLinks links;
        links.playSound = [this](const std::string& s) { sounds_.push_back(s); };
        menu_.emplace(nodes_, data_, tweens_, scheduler_, focus_, links, MenuGuideTargets{},
                      MenuSettings{});
        screen_ = MatchMakingScreenFor(panels_, *menu_, [this] { ++loads_; });
    }
    // Moves the manual clock and runs the scheduler with it, so a slide finishes without real
    // waiting.
    void Advance(double seconds) { scheduler_.AdvanceBy(clock_, seconds); }

    GameData data_;
    ManualClock clock_;
    Scheduler scheduler_{clock_};
    ui::Ui ui_{scheduler_};
    ui::Tweens tweens_{scheduler_};
    FocusNotifier focus_;
    // Member initializers run in declaration order: the nodes need ui_, and the panels below are
    // built into these nodes.
    MenuNodes nodes_ = BuildMenuScreen(ui_.Root(), ui_.WorldSize());
    MatchMakingNodes panels_ = BuildMatchMakingPanels(nodes_);
    // Optional because it can be built only in the constructor's body, after the game data has
    // been loaded.
    std::optional<GeneralMenuManager> menu_;
    MatchMakingScreen screen_;
    std::vector<std::string> sounds_;
    int loads_ = 0;
};

TEST_F(MatchMakingPanelsTest, TheSearchPanelSlidesInWithTheTimeWaitedAndOutAgain) {
    ui::Node& area = *panels_.searchOpponentArea;
    EXPECT_FALSE(area.active);
    EXPECT_EQ(area.Parent(), nodes_.extraTabs);
    screen_.showSearchPanel();
    screen_.showWaitingTime("1:5");
    // Long enough for the slide to end, so the panel must stand exactly at x = 0.
    Advance(1);
    EXPECT_TRUE(area.IsActiveInHierarchy());
    EXPECT_FLOAT_EQ(area.position.x, 0);
    EXPECT_EQ(panels_.opponentWaintingTime->DisplayedText(), "1:5");
    EXPECT_EQ(panels_.searchBackButton->Parent(), &area);

    screen_.hideSearchPanel();
    Advance(1);
    EXPECT_FALSE(area.active);
    // Slides are told apart by their sound: a second one would make this count grow.
    const size_t slides = sounds_.size();
    screen_.hideSearchPanel();  // already hidden: no second slide
    EXPECT_EQ(sounds_.size(), slides);

    screen_.playButtonSound();
    EXPECT_EQ(sounds_.back(), menu_style::mainButtonsSound);
    screen_.loadGamePlay();
    EXPECT_EQ(loads_, 1);
}

TEST_F(MatchMakingPanelsTest, TheInvitationShowsItsSenderAndCountdown) {
    // The apostrophe checks that a name with punctuation is displayed unchanged.
    screen_.showInvitation("O'Neil");
    screen_.showInvitationTimer("5...");
    EXPECT_TRUE(panels_.invitationReceived->IsActiveInHierarchy());
    EXPECT_EQ(panels_.invitationFriendSender->DisplayedText(), "O'Neil");
    EXPECT_EQ(panels_.invitationReceivedTimer->DisplayedText(), "5...");
    // As children of the banner, both buttons disappear with it when the invitation is hidden.
    for (ui::Node* control : {panels_.acceptButton, panels_.declineButton})
        EXPECT_EQ(control->Parent(), panels_.invitationReceived);
    screen_.hideInvitation();
    EXPECT_FALSE(panels_.invitationReceived->active);
}

TEST_F(MatchMakingPanelsTest, TheSendingPanelFillsItsBar) {
    screen_.showSending();
    EXPECT_TRUE(panels_.inviteSendBackGround->IsActiveInHierarchy());
    EXPECT_TRUE(panels_.invitationSending->IsActiveInHierarchy());
    // The bar's full width is its parent's, so a fill of 0.25 on a parent 200 wide gives 50. Empty
    // and full are checked as the two ends.
    const float barWidth = panels_.sandingScale->Parent()->RectSize().x;
    for (float fill : {0.0f, 0.25f, 1.0f}) {
        screen_.setSendingFill(fill);
        EXPECT_FLOAT_EQ(panels_.sandingScale->RectSize().x, barWidth * fill);
    }
    // Background and panel are separate nodes, and one call has to close both.
    screen_.hideSending();
    EXPECT_FALSE(panels_.inviteSendBackGround->active);
    EXPECT_FALSE(panels_.invitationSending->active);
}

}  // namespace
}  // namespace chess
