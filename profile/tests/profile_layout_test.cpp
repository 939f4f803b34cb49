// The profile tab's layout in the menu's tab area: every control and label lies inside the
// area, with every block of the options shown in turn, and a friend block's row and actions.
#include "profile/profile_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu/menu_layout.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess {
namespace {

// Builds the menu screen and the profile screen inside its area, without a backend or a
// ProfileManager, so each test switches nodes on by hand before it measures them.
class ProfileLayoutTest : public ::testing::Test {
  protected:
    ProfileLayoutTest() {
        menu_ = BuildMenuScreen(ui_.Root(), ui_.WorldSize());
        menu_.profileArea->SetActive(true);
        n_ = BuildProfileScreen(ui_, *menu_.profileArea);
    }

    // Every shown node with a control or a text lies inside the area and is what a tap at
    // its centre reaches (or lies inside it, for a label).
    void ExpectInside(ui::Node& node) {
        // The tests activate nodes and set texts just before this call, so the rectangles are
        // computed anew before they are read.
        ui_.UpdateLayout();
        const ui::Rect area = menu_.profileArea->WorldRect();
        Visit(node, [&](ui::Node& each) {
            // Plain containers aren't measured, but Visit still goes on to their children.
            if (!(each.button || each.toggle || each.slider || each.textInput || each.text))
                return;
            const ui::Rect r = each.WorldRect();
            EXPECT_GE(r.x, area.x - 0.01f) << each.name;
            EXPECT_LE(r.x + r.width, area.x + area.width + 0.01f) << each.name;
            EXPECT_GE(r.y, area.y - 0.01f) << each.name;
            EXPECT_LE(r.y + r.height, area.y + area.height + 0.01f) << each.name;
            // Sliders and labels are checked for their bounds only; the other controls must also
            // be the topmost hit at their centre.
            if (each.button || each.toggle || each.textInput) {
                const ui::Node* hit = ui_.HitTest(r.Center());
                EXPECT_EQ(hit, &each)
                    << each.name << " is covered by " << (hit ? hit->name : "nothing");
            }
        });
    }

    // Depth-first, parent before children; an inactive node ends the walk for its whole subtree.
    static void Visit(ui::Node& node, const std::function<void(ui::Node&)>& f) {
        if (!node.active)
            return;
        f(node);
        for (size_t i = 0; i < node.ChildCount(); ++i)
            Visit(node.Child(i), f);
    }

    // Declaration order matters: the scheduler takes the clock and the Ui takes the scheduler, so
    // each must be constructed before its user.
    ManualClock clock_;
    Scheduler scheduler_{clock_};
    ui::Ui ui_{scheduler_};
    MenuNodes menu_;
    ProfileNodes n_;
};

TEST_F(ProfileLayoutTest, TheTabAndAFriendBlockFitTheArea) {
    n_.addFriendsBlock->SetActive(true);
    n_.friendNameErrorMessage->SetActive(true);
    ui::Node& block = ui_.Instantiate(kFriendBlockTemplate, *n_.friendsListContent, "Friend0");
    const FriendBlockNodes friendNodes = FriendBlockNodesOf(block);
    friendNodes.extraFunctional->SetActive(true);
    // A name of the full 16 characters, the longest a player may take.
    friendNodes.friendName->SetText("Sixteen_chars_16");
    friendNodes.friendRate->SetText("1450");
    ExpectInside(*menu_.profileArea);
    // Shown only after the first pass, and then checked alone, so controls it may lie over aren't
    // hit-tested beneath it.
    n_.fightFriendNotification->SetActive(true);
    ExpectInside(*n_.fightFriendNotification);
}

TEST_F(ProfileLayoutTest, EachPartOfTheOptionsFitsTheArea) {
    n_.optionsArea->SetActive(true);
    ExpectInside(*n_.optionsArea);
    for (ui::Node* part : {n_.changeNameBlock, n_.affiliateCodeBlock, n_.logOutAlarm}) {
        SCOPED_TRACE(part->name);
        // The option buttons give way to the part, and each part is hidden again at the end of its
        // round, so no two parts can cover each other.
        n_.optionButtons->SetActive(false);
        part->SetActive(true);
        // Both messages are switched on in every round; Visit skips one whose parent is inactive.
        for (ui::Node* error : {n_.nameErrorMessage, n_.affiliateCodeErrorMessage})
            error->SetActive(true);
        ExpectInside(*n_.optionsArea);
        part->SetActive(false);
    }
    n_.optionButtons->SetActive(true);
    n_.languageArea->SetActive(true);
    ExpectInside(*n_.languageArea);
    EXPECT_EQ(n_.languageButtons.size(), 13u);
}

TEST_F(ProfileLayoutTest, ALongFriendsListScrollsByWheelAndDrag) {
    // The rows must overflow the list, or neither the wheel nor the drag could move it.
    for (int i = 0; i < 20; ++i)
        ui_.Instantiate(kFriendBlockTemplate, *n_.friendsListContent, "Friend" + std::to_string(i));
    ui_.UpdateLayout();
    ui::Node& list = *n_.friendsList;
    const ui::Vec2 centre = list.WorldRect().Center();
    ASSERT_FLOAT_EQ(list.scrollView->normalizedPosition.y, 1);  // the top
    ui_.Wheel(centre, -3);
    ui_.UpdateLayout();
    const float afterWheel = list.scrollView->normalizedPosition.y;
    EXPECT_LT(afterWheel, 1);
    ui_.PointerDown(centre);
    // The drag covers 120 units in two steps towards smaller y, and must scroll further from the
    // top than the wheel did.
    ui_.PointerMove({centre.x, centre.y - 60});
    ui_.PointerMove({centre.x, centre.y - 120});
    ui_.PointerUp({centre.x, centre.y - 120});
    ui_.UpdateLayout();
    EXPECT_LT(list.scrollView->normalizedPosition.y, afterWheel);
}

}  // namespace
}  // namespace chess
