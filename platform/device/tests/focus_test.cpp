#include "platform/device/focus.h"

#include <gtest/gtest.h>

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

TEST(FocusTest, ASubscriptionMayOutliveTheNotifier) {
    FocusSubscription subscription;
    {
        FocusNotifier focus;
        subscription = focus.Subscribe([](bool) {});
    }
    subscription.Reset();  // must not touch the destroyed notifier
    SUCCEED();
}

}  // namespace
}  // namespace chess
