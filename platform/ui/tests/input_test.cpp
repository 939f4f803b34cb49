/*
 * Drives the scene graph's input handling without a window: the tests call the pointer, wheel, key
 * and text methods of Ui directly and compare what the controls did. Buttons made by the fixture
 * append their name to a shared list of events, so one comparison shows which controls were
 * pressed, in which order, and that nothing else was. Other controls are checked through their
 * listeners, their values and the nodes that display them. UpdateLayout is called before displayed
 * state such as label texts is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace chess::ui {
namespace {

// The order of the members matters: the scheduler is built from the clock and the ui from the
// scheduler, and they are destroyed in reverse.
struct InputTest : ::testing::Test {
    ManualClock clock;
    Scheduler scheduler{clock};
    Ui ui{scheduler};
    std::vector<std::string> events;

    // The name serves as node name, label and recorded event. The listener keeps its own copy,
    // since it runs long after the parameter is gone.
    Node& Button(Node& parent, const std::string& name, Vec2 at, Vec2 size) {
        Node& b = AddButton(parent, name, name, size, Color::White(), true);
        b.Place({0, 0}, at, size);
        b.OnClick([this, name] { events.push_back(name); });
        return b;
    }
};

TEST_F(InputTest, HitTestingFindsTheTopmostNode) {
    Node& back = Button(ui.Root(), "back", {0, 0}, {300, 300});
    Node& front = Button(ui.Root(), "front", {100, 100}, {100, 100});
    Node& inner = Button(back, "inner", {10, 10}, {50, 50});
    struct Case {
        Vec2 point;
        Node* expected;
    };
    const Case cases[] = {
        {{150, 150}, &front},  // a later sibling lies over an earlier one's subtree
        {{20, 20}, &inner},    // a child lies over its parent
        {{250, 250}, &back},
        {{400, 400}, nullptr},
    };
    for (const Case& c : cases) {
        Node* hit = ui.HitTest(c.point);
        // The button's label is the deepest node there; the control is its parent.
        if (hit != nullptr && hit->name == "Label")
            hit = hit->Parent();
        EXPECT_EQ(hit, c.expected) << c.point.x;
    }
    // After both calls the order is front, back, so back lies on top. The point is outside inner,
    // which ends at 60, and the tap reaches back itself.
    front.SetAsLastSibling();
    back.SetAsLastSibling();  // now the back panel covers the front one
    ui.Tap({150, 150});
    EXPECT_EQ(events, (std::vector<std::string>{"back"}));
}

// The four taps give over, under, nothing and under: a group that is not interactable still
// swallows the touch, while an inactive one is no longer there to be hit.
TEST_F(InputTest, FadeGroupsPassTouchesThroughOrSwallowThem) {
    Node& under = Button(ui.Root(), "under", {0, 0}, {200, 200});
    Node& over = Button(ui.Root(), "over", {0, 0}, {200, 200});
    ui.Tap({50, 50});
    over.blocksTouches = false;  // the covering group lets taps through
    ui.Tap({50, 50});
    over.blocksTouches = true;
    over.interactable = false;  // still covers, but does nothing
    ui.Tap({50, 50});
    over.SetActive(false);
    ui.Tap({50, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"over", "under", "under"}));
    (void)under;
}

// The button reaches to x = 300 but its parent clips at 100, so the tap at 200 lands on its hidden
// part and presses nothing.
TEST_F(InputTest, ClippingHidesChildrenOutsideTheRectangle) {
    Node& clip = ui.Root().AddChild("clip").Place({0, 0}, {0, 0}, {100, 100});
    clip.clipChildren = true;
    Button(clip, "wide", {0, 0}, {300, 50});
    ui.Tap({50, 20});
    ui.Tap({200, 20});
    EXPECT_EQ(events, (std::vector<std::string>{"wide"}));
}

// Three gestures, one click. The second returns to where it began and still does not count,
// because it went 30 units away in between; the third strays by 3 and 2 and remains a tap.
TEST_F(InputTest, ATapIsDownAndUpOnTheSameControlWithoutADrag) {
    Button(ui.Root(), "a", {0, 0}, {100, 100});
    Button(ui.Root(), "b", {200, 0}, {100, 100});
    ui.PointerDown({50, 50});
    ui.PointerUp({250, 50});  // released over another control
    ui.PointerDown({50, 50});
    ui.PointerMove({50, 80});  // dragged further than a tap
    ui.PointerUp({50, 50});
    ui.PointerDown({50, 50});
    ui.PointerMove({53, 52});
    ui.PointerUp({53, 52});
    EXPECT_EQ(events, (std::vector<std::string>{"a"}));
}

// The listener added by Button runs first, then the one that destroys the panel, then "after",
// which must still run although its button's panel was destroyed a step earlier. The panel can be
// neither found nor hit even before the test calls CollectGarbage.
TEST_F(InputTest, ListenersRunInOrderAndMayDestroyTheirPanel) {
    Node& panel = ui.Root().AddChild("panel").Stretch();
    Node& close = Button(panel, "close", {0, 0}, {100, 100});
    const size_t removed = close.button->onClick.Add([this] { events.push_back("removed"); });
    close.OnClick([&] { panel.Destroy(); });
    close.OnClick([this] { events.push_back("after"); });
    close.button->onClick.Remove(removed);
    ui.Tap({50, 50});
    EXPECT_EQ(events, (std::vector<std::string>{"close", "after"}));
    EXPECT_EQ(ui.Root().Find("panel"), nullptr);
    EXPECT_EQ(ui.HitTest({50, 50}), nullptr);
    ui.CollectGarbage();
}

TEST_F(InputTest, ToggleFlipsAndShowsItsCheckmark) {
    Node& t = AddToggle(ui.Root(), "sound", "Sound", {200, 40}, false, true);
    t.Place({0, 0}, {0, 0}, {200, 40});
    std::vector<bool> seen;
    t.toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
    ui.UpdateLayout();
    EXPECT_FALSE(t.Find("Checkmark")->active);
    ui.Tap({20, 20});
    ui.UpdateLayout();
    EXPECT_TRUE(t.toggle->isOn);
    EXPECT_TRUE(t.Find("Checkmark")->active);
    ui.Tap({150, 20});  // the label is part of the toggle
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// The track runs from x = 100 to 300. Pressing at 150 gives (150 - 100) / 200 = 0.25, or 2.5 of
// 10; moving to 400 is held at the end, 10. The release repeats that value and reports nothing
// more.
TEST_F(InputTest, SliderTakesItsValueFromThePointer) {
    Node& s = AddSlider(ui.Root(), "volume", {200, 20}, 0, 10, 5);
    s.Place({0, 0}, {100, 0}, {200, 20});
    s.slider->wholeNumbers = true;
    std::vector<float> seen;
    s.slider->onValueChanged.Add([&](float v) { seen.push_back(v); });
    ui.PointerDown({150, 10});  // a quarter of the way
    ui.PointerMove({400, 10});  // dragged past the end
    ui.PointerUp({400, 10});
    EXPECT_EQ(seen, (std::vector<float>{3, 10}));  // 2.5 rounds to 3
    EXPECT_FLOAT_EQ(s.Find("Fill")->WorldRect().width, 200);
    EXPECT_FLOAT_EQ(s.Find("Handle")->WorldPosition().x, 300);
}

TEST_F(InputTest, TextFieldEditsWithTypedTextAndKeys) {
    Node& field = AddTextInput(ui.Root(), "password", {300, 50}, "Enter password", true);
    field.Place({0, 0}, {0, 0}, {300, 50});
    // The limit counts characters, not bytes: "pässw" is five characters but six bytes in UTF-8.
    // What goes beyond it is cut off, and the rest of the typed text is kept.
    field.textInput->maxLength = 5;
    std::vector<std::string> ended;
    field.textInput->onEndEdit.Add([&](const std::string& v) { ended.push_back(v); });
    std::vector<bool> platformInput;
    ui.SetTextInputHook([&](bool editing, Rect) { platformInput.push_back(editing); });

    ui.TextEntered("ignored");  // nothing is focused yet
    ui.UpdateLayout();
    EXPECT_EQ(field.Find("Label")->DisplayedText(), "Enter password");
    ui.Tap({10, 10});
    ui.TextEntered("pä\n");  // control characters never enter a single line
    ui.TextEntered("sswörd");
    EXPECT_EQ(field.textInput->value, "pässw");
    ui.KeyPressed(Key::Backspace);
    EXPECT_EQ(field.textInput->value, "päss");
    ui.UpdateLayout();
    // One bullet for each of the four characters, then the caret, which goes when Return ends the
    // edit.
    EXPECT_EQ(field.Find("Label")->DisplayedText(), "\u2022\u2022\u2022\u2022|");
    ui.KeyPressed(Key::Return);
    ui.UpdateLayout();
    EXPECT_EQ(field.Find("Label")->DisplayedText(), "\u2022\u2022\u2022\u2022");
    EXPECT_EQ(ended, (std::vector<std::string>{"päss"}));
    EXPECT_EQ(platformInput, (std::vector<bool>{true, false}));
    ui.Tap({10, 10});
    ui.Tap({500, 500});  // a tap elsewhere ends the edit too
    EXPECT_EQ(ui.FocusedInput(), nullptr);
    EXPECT_EQ(ended.size(), 2u);
}

// The normalized position is 1 at the top and 0 at the bottom, so dragging up by 200 of 400 units
// leaves 1 - 200 / 400 = 0.5.
TEST_F(InputTest, ScrollViewsFollowDragsAndTheWheelWithinTheirRange) {
    Node& view = AddScrollView(ui.Root(), "list", {200, 300});
    view.Place({0, 0}, {0, 0}, {200, 300});
    Node& content = *view.Find("Content");
    for (int i = 0; i < 7; ++i)
        Button(content, "row" + std::string(1, static_cast<char>('0' + i)), {0, 0}, {200, 100});
    // 700 high in a 300 high view: 400 units of travel.
    ui.PointerDown({100, 250});
    ui.PointerMove({100, 200});
    ui.PointerMove({100, 50});  // 200 up: half the travel
    ui.PointerUp({100, 50});
    EXPECT_FLOAT_EQ(view.scrollView->normalizedPosition.y, 0.5f);
    EXPECT_TRUE(events.empty());  // the drag pressed no row
    // One wheel step moves 60 units, as the next call shows, so ten steps ask for 600 where 200
    // are left, and the view stops at the bottom.
    ui.Wheel({100, 100}, -10);
    EXPECT_FLOAT_EQ(view.scrollView->normalizedPosition.y, 0);
    ui.Wheel({100, 100}, 1);
    EXPECT_FLOAT_EQ(view.scrollView->normalizedPosition.y, 60.0f / 400);
    ui.Tap({100, 10});  // rows scrolled to the view's top: 340 down, row 3 covers 300..400
    EXPECT_EQ(events, (std::vector<std::string>{"row3"}));
}

}  // namespace
}  // namespace chess::ui
