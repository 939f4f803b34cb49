/*
 * Checks the easing curves by number and then the tweens that use them, stepping a manual clock so
 * that each moment can be worked out. A tween goes from a start value to its target along a curve
 * as the scheduler's frames pass, and calls its completion once when it lands. Stopping it or
 * destroying its node ends it with no completion. The curve values from the first test, such as
 * 0.9375 and 1.0876975 at the half, come back in the later ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/easing.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

namespace chess::ui {
namespace {

TEST(EasingTest, CurvesHaveTheirShapes) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // InOutQuad is 2t² in the first half: 2 * 0.0625 = 0.125, mirrored to 0.875 at three quarters.
    // InBack at the half is 2.70158 * 0.125 - 1.70158 * 0.25 = -0.0876975, and OutBack is 1 minus
    // that.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},     {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},    {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InBack, 0.5f, -0.0876975f},  // dips below the start first
        {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots the end
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << EaseName(c.ease) << " " << c.t;
    // Curves may leave 0..1 on the way but have to meet both ends, or a tween would jump at its
    // start or miss its target.
    for (Ease e : {Ease::Linear, Ease::InOutQuad, Ease::InQuart, Ease::OutQuart, Ease::InBack,
                   Ease::OutBack}) {
        EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << EaseName(e);
        EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << EaseName(e);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    // The back-out curve's peak is about 10% past the end.
    float peak = 0;
    // The peak is searched in steps of a thousandth, so the check does not depend on knowing where
    // it lies.
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, Evaluate(Ease::OutBack, i / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 0.005f);
}

struct TweenTest : ::testing::Test {
    ManualClock clock;
    Scheduler scheduler{clock};
    Ui ui{scheduler};
    Tweens tweens{scheduler};
};

TEST_F(TweenTest, MovesAlongItsCurveAndCompletesOnceAtTheTarget) {
    Node& panel = ui.Root().AddChild("panel");
    panel.position = {810, 0};
    int completed = 0;
    // The target is set before the completion runs, so a handler can rely on the final position.
    tweens.MoveX(panel, 0, 1.0, Ease::OutQuart).OnComplete([&] {
        ++completed;
        EXPECT_FLOAT_EQ(panel.position.x, 0);
    });
    scheduler.AdvanceBy(clock, 0.5);
    // OutQuart has covered 0.9375 of the way at half time, which leaves 810 * 0.0625, about 50.6.
    EXPECT_NEAR(panel.position.x, 810 * (1 - 0.9375f), 0.01);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.RunningCount(), 1u);
    scheduler.AdvanceBy(clock, 0.5);
    EXPECT_FLOAT_EQ(panel.position.x, 0);
    EXPECT_EQ(completed, 1);
    // Further frames must not call the completion again.
    scheduler.AdvanceBy(clock, 2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenTest, FadesScalesAndPlainValuesFollowTheirCurves) {
    Node& backdrop = ui.Root().AddChild("backdrop");
    backdrop.opacity = 0;
    Node& block = ui.Root().AddChild("block");
    block.scale = {0, 0};
    float scroll = 1;
    // With no curve given the fade is linear, so half the time gives 0.8 / 2 = 0.4.
    tweens.Fade(backdrop, 0.8f, 0.4);
    tweens.Scale(block, 1, 0.4, Ease::OutBack);
    tweens.Value(1, -0.3f, 0.4, Ease::InOutQuad, [&](float v) { scroll = v; });
    scheduler.AdvanceBy(clock, 0.2);
    EXPECT_NEAR(backdrop.opacity, 0.4f, 1e-4);
    EXPECT_NEAR(block.scale.x, 1.0876975f, 1e-4);  // the overshoot, midway
    // Half of the way from 1 to -0.3: 1 - 0.65 = 0.35.
    EXPECT_NEAR(scroll, 0.35f, 1e-4);
    // Runs 0.1 past the end; the values stop at their targets and do not go on along the curve.
    scheduler.AdvanceBy(clock, 0.3);
    EXPECT_FLOAT_EQ(backdrop.opacity, 0.8f);
    EXPECT_EQ(block.scale, (Vec2{1, 1}));
    EXPECT_FLOAT_EQ(scroll, -0.3f);
}

TEST_F(TweenTest, ZeroDurationLandsAtTheNextFrame) {
    Node& n = ui.Root().AddChild("n");
    bool done = false;
    // Even with no duration nothing completes inside the call, which leaves time to attach the
    // handler.
    tweens.MoveY(n, 50, 0).OnComplete([&] { done = true; });
    EXPECT_FALSE(done);
    scheduler.RunFrame();
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(n.position.y, 50);
}

TEST_F(TweenTest, StoppingOrDestroyingTheNodeCancelsWithoutCompletion) {
    Node& a = ui.Root().AddChild("a");
    Node& parent = ui.Root().AddChild("parent");
    Node& b = parent.AddChild("b");
    int completed = 0;
    Tween ta = tweens.MoveX(a, 100, 1);
    ta.OnComplete([&] { ++completed; });
    Tween tb = tweens.FadeColor(b, 0, 1);
    tb.OnComplete([&] { ++completed; });
    float plain = 0;
    // A plain value has no node of its own; passing b ties the tween to that node's life, as the
    // lambda may use things that go with it.
    tweens.Value(
        0, 1, 1, Ease::Linear, [&](float v) { plain = v; }, &b);
    scheduler.AdvanceBy(clock, 0.5);
    ta.Stop();
    const float stoppedAt = a.position.x;
    parent.Destroy();  // b's tweens end with their node's parent
    // The tween reports its end as soon as the parent is destroyed, before garbage is collected.
    EXPECT_FALSE(tb.IsRunning());
    const float plainAt = plain;
    // Half a second was left on each tween, so this would have finished any still running.
    scheduler.AdvanceBy(clock, 1);
    ui.CollectGarbage();
    EXPECT_EQ(completed, 0);
    EXPECT_FLOAT_EQ(a.position.x, stoppedAt);
    EXPECT_FLOAT_EQ(plain, plainAt);
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    Node& n = ui.Root().AddChild("n");
    std::vector<std::string> steps;
    tweens.MoveX(n, 10, 0.5).OnComplete([&] {
        steps.push_back("out");
        // Starts a tween on the same node from inside a completion, so the set of running tweens
        // has to bear being added to at that point.
        tweens.MoveX(n, 0, 0.5, Ease::InBack).OnComplete([&] { steps.push_back("back"); });
    });
    scheduler.AdvanceBy(clock, 0.75);
    EXPECT_EQ(steps, (std::vector<std::string>{"out"}));
    // A quarter second into the way back, InBack is near -0.0877, which puts x near 10.9.
    EXPECT_GT(n.position.x, 10);  // the back-in curve first pulls back past its start
    scheduler.AdvanceBy(clock, 0.5);
    EXPECT_EQ(steps, (std::vector<std::string>{"out", "back"}));
    EXPECT_FLOAT_EQ(n.position.x, 0);
}

TEST_F(TweenTest, MoveWorldReachesAWorldPoint) {
    Node& parent = ui.Root().AddChild("parent").Place({0, 0}, {100, 0}, {100, 100});
    parent.scale = {2, 2};
    Node& tab = parent.AddChild("tab");
    // The target is in world units while the parent is doubled and offset. The tab hangs from the
    // parent's centre at world (200, 100), so its own position has to end at (810 - 200) / 2 = 305
    // and (300 - 100) / 2 = 100.
    tweens.MoveWorld(tab, {810, 300}, 0.3, Ease::OutQuart);
    scheduler.AdvanceBy(clock, 0.3);
    EXPECT_NEAR(tab.WorldPosition().x, 810, 1e-3);
    EXPECT_NEAR(tab.WorldPosition().y, 300, 1e-3);
}

}  // namespace
}  // namespace chess::ui
