#include "platform/device/focus.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace chess {
namespace {

TEST(FocusTest, ListenersHearOnlyRealChangesOfApplicationFocus) {
    FocusNotifier focus;
    std::vector<bool> heard;
    FocusSubscription subscription = focus.Subscribe([&](bool f) { heard.push_back(f); });
    EXPECT_TRUE(focus.HasFocus());
    focus.SetWindowFocused(true);     // no change
    focus.SetWindowFocused(false);    // lost
    focus.SetWindowMinimized(true);   // still lost
    focus.SetWindowMinimized(false);  // restored but not focused: still lost
    focus.SetWindowFocused(true);     // back
    focus.SetWindowMinimized(true);   // minimized while focused: lost
    focus.SetWindowMinimized(false);  // back
    EXPECT_EQ(heard, (std::vector<bool>{false, true, false, true}));
}

TEST(FocusTest, SubscriptionsEndWithTheirHandleEvenDuringANotification) {
    FocusNotifier focus;
    int firstCalls = 0;
    int secondCalls = 0;
    FocusSubscription second;
    FocusSubscription first = focus.Subscribe([&](bool) {
        ++firstCalls;
        first.Reset();   // ends itself while running
        second.Reset();  // and the one after it, which then is not called
    });
    second = focus.Subscribe([&](bool) { ++secondCalls; });
    focus.SetWindowFocused(false);
    focus.SetWindowFocused(true);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);

    int movedCalls = 0;
    FocusSubscription moved;
    {
        FocusSubscription original = focus.Subscribe([&](bool) { ++movedCalls; });
        moved = std::move(original);
    }
    focus.SetWindowFocused(false);
    EXPECT_EQ(movedCalls, 1);
}

// The listener goes with the notifier (what it holds is freed then), and the handle left
// behind ends nothing and touches nothing (the sanitizer build checks the memory).
TEST(FocusTest, ASubscriptionMayOutliveTheNotifier) {
    const auto held = std::make_shared<int>(0);
    FocusSubscription subscription;
    {
        FocusNotifier focus;
        subscription = focus.Subscribe([held](bool) { ++*held; });
        EXPECT_EQ(held.use_count(), 2);
        focus.SetWindowFocused(false);
        EXPECT_EQ(*held, 1);
    }
    EXPECT_EQ(held.use_count(), 1);
    subscription.Reset();
    subscription.Reset();
    EXPECT_EQ(*held, 1);
}

}  // namespace
}  // namespace chess
