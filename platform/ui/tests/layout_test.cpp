/*
 * Builds small node trees on a screen of 540 x 960 units by default and compares the rectangles
 * they work out with numbers found by hand. The cases go from a lone node's anchors through scale,
 * reparenting and stacked layouts to fitted containers, scroll views and wrapped text. Time never
 * moves here; the clock and scheduler are present because the Ui is built on them. The tests set
 * plain fields on a node, its layout or its text and read the rectangle straight after, so a
 * changed field has to show in the next query without an explicit layout pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace chess::ui {
namespace {

// Declaration order matters: the scheduler is built from the clock and the Ui from the scheduler,
// and teardown runs the other way round.
struct LayoutTest : ::testing::Test {
    ManualClock clock;
    Scheduler scheduler{clock};
    Ui ui{scheduler};
};

TEST_F(LayoutTest, AnchorsPivotAndPositionGiveTheRectangle) {
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;
    };
    // Where both anchors are equal, an edge is anchor * parent + position - pivot * size: 540 - 10
    // - 100 = 430 in the third case. Where they differ, the size is added to the span between
    // them, so -40 on the full width gives 500, and the centre pivot splits the missing 40 into 20
    // a side.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {220, 455, 100, 50}},
        {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {430, 890, 100, 50}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {20, 30, 500, 900}},
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 880, 540, 80}},
    };
    for (const Case& c : cases) {
        Node& n = ui.Root().AddChild("n");
        n.anchorMin = c.anchorMin;
        n.anchorMax = c.anchorMax;
        n.pivot = c.pivot;
        n.position = c.position;
        n.size = c.size;
        EXPECT_EQ(n.WorldRect(), c.expected);
        n.Destroy();
    }
}

TEST_F(LayoutTest, ScaleAndWorldPositionFollowTheParent) {
    Node& parent = ui.Root().AddChild("parent").Place({0, 0}, {100, 100}, {200, 200});
    Node& child = parent.AddChild("child").Place({0, 0}, {50, 50}, {20, 20});
    EXPECT_EQ(child.WorldRect(), (Rect{150, 150, 20, 20}));
    parent.scale = {2, 2};  // about the parent's pivot, its top-left corner
    // Scale acts on the child's offset as well as its size: 100 + 2 * 50 = 200, and 2 * 20 = 40.
    EXPECT_EQ(child.WorldRect(), (Rect{200, 200, 40, 40}));
    // The world point is turned back into the parent's scaled space: (300 - 100) / 2 = 100 and
    // (100 - 100) / 2 = 0.
    child.SetWorldPosition({300, 100});
    EXPECT_EQ(child.WorldPosition(), (Vec2{300, 100}));
    EXPECT_EQ(child.position, (Vec2{100, 0}));
}

TEST_F(LayoutTest, ReparentingCanKeepTheScreenPosition) {
    Node& a = ui.Root().AddChild("a").Place({0, 0}, {100, 100}, {200, 200});
    Node& b = ui.Root().AddChild("b").Place({0, 0}, {300, 500}, {100, 100});
    Node& piece = a.AddChild("piece");
    piece.size = {40, 40};
    const Vec2 before = piece.WorldPosition();
    // The piece hangs from its parent's centre, which moves from (200, 200) to (350, 550), so
    // keeping the screen place takes (-150, -350) off its position.
    piece.SetParent(b, true);
    EXPECT_EQ(piece.Parent(), &b);
    EXPECT_EQ(piece.WorldPosition(), before);
    // Without the flag the position is carried over as it is and the piece jumps on screen, which
    // is why the expected point is built from the new parent's centre.
    piece.SetParent(a, false);
    EXPECT_EQ(piece.WorldPosition(), a.WorldRect().Center() + piece.position);
}

TEST_F(LayoutTest, VerticalLayoutPlacesChildrenWithPaddingAndSpacing) {
    // The padding reads left 5, right 15, top 20, bottom 0, as the inner area below shows.
    Node& box = AddLayout(ui.Root(), "box", Layout::Axis::Vertical, {200, 400}, 10, {5, 15, 20, 0});
    box.Place({0, 0}, {0, 0}, {200, 400});
    for (int i = 0; i < 3; ++i)
        box.AddChild(std::to_string(i)).size = {50, 40};
    // An inactive child takes neither a slot nor spacing; counted in, it would change the free
    // height and the shares of the three rows.
    box.AddChild("hidden").active = false;
    struct Case {
        bool control, expand;
        Rect first, third;
    };
    // Inner area: x 5..185 (180 wide), y 20..400 (380 high); 3 x 40 + 2 x 10 = 140 used.
    const Case cases[] = {
        {true, true, {5, 20, 180, 120}, {5, 280, 180, 120}},  // 240 free shared, full width
        {true, false, {5, 20, 50, 40}, {5, 120, 50, 40}},     // preferred sizes, packed
        {false, true, {5, 20, 50, 40}, {5, 280, 50, 40}},     // own sizes in expanded slots
        {false, false, {5, 20, 50, 40}, {5, 120, 50, 40}},
    };
    // One box serves all four rounds, so each round also shows that nothing is left over from the
    // flags before. With expansion the third row starts at 20 + 2 * (120 + 10) = 280, without it
    // at 20 + 2 * (40 + 10) = 120.
    for (const Case& c : cases) {
        box.layout->controlChildWidth = box.layout->controlChildHeight = c.control;
        box.layout->childForceExpandWidth = box.layout->childForceExpandHeight = c.expand;
        EXPECT_EQ(box.Child(0).WorldRect(), c.first) << c.control << c.expand;
        EXPECT_EQ(box.Child(2).WorldRect(), c.third) << c.control << c.expand;
    }
}

TEST_F(LayoutTest, HorizontalLayoutAlignsAndSharesByFlexibleWeight) {
    Node& row = AddLayout(ui.Root(), "row", Layout::Axis::Horizontal, {300, 100});
    row.Place({0, 0}, {0, 0}, {300, 100});
    row.layout->childForceExpandWidth = false;
    row.layout->childForceExpandHeight = false;
    row.layout->childAlignX = HAlign::Center;
    row.layout->childAlignY = VAlign::Middle;
    Node& a = row.AddChild("a");
    a.size = {50, 20};
    Node& b = row.AddChild("b");
    b.size = {50, 40};
    // The pair is centred as a block: (300 - 100) / 2 = 100. Across the row each child is centred
    // by itself: (100 - 20) / 2 = 40 for a and (100 - 40) / 2 = 30 for b.
    EXPECT_EQ(a.WorldRect(), (Rect{100, 40, 50, 20}));
    EXPECT_EQ(b.WorldRect(), (Rect{150, 30, 50, 40}));
    b.layoutElement.flexibleWidth = 1;  // b takes all 200 free units
    // Once the free width is used up, centring has nothing left to shift and the row starts at 0.
    EXPECT_EQ(a.WorldRect(), (Rect{0, 40, 50, 20}));
    EXPECT_EQ(b.WorldRect(), (Rect{50, 30, 250, 40}));
    // An ignored child goes back to its own anchors, here the bottom right corner, and a is
    // centred as if alone: (300 - 50) / 2 = 125.
    b.layoutElement.ignoreLayout = true;
    b.Place({1, 1}, {0, 0}, {10, 10});
    EXPECT_EQ(b.WorldRect(), (Rect{290, 90, 10, 10}));
    EXPECT_EQ(a.WorldRect(), (Rect{125, 40, 50, 20}));
}

TEST_F(LayoutTest, FittedContainerFollowsItsChildrenAndNests) {
    Node& outer = AddLayout(ui.Root(), "outer", Layout::Axis::Vertical, {100, 0}, 5);
    outer.Place({0, 0}, {0, 0}, {100, 0});
    // The given height of 0 is replaced by the sum of the content, so the inner box must be
    // measured before the outer one can be.
    outer.layout->fitContent = true;
    outer.layout->childForceExpandHeight = false;
    Node& inner = AddLayout(outer, "inner", Layout::Axis::Vertical, {100, 0}, 0, {0, 0, 10, 10});
    inner.layout->fitContent = true;
    inner.AddChild("x").size = {10, 30};
    inner.AddChild("y").size = {10, 30};
    outer.AddChild("z").size = {10, 25};
    EXPECT_FLOAT_EQ(inner.RectSize().y, 80);   // 10 + 30 + 30 + 10
    EXPECT_FLOAT_EQ(outer.RectSize().y, 110);  // 80 + 5 + 25
    EXPECT_FLOAT_EQ(outer.Child(1).WorldRect().y, 85);
}

TEST_F(LayoutTest, ScrollContentFollowsTheNormalizedPosition) {
    Node& view = AddScrollView(ui.Root(), "view", {200, 300});
    view.Place({0, 0}, {0, 100}, {200, 300});
    Node& content = *view.Find("Content");
    for (int i = 0; i < 10; ++i)
        content.AddChild("row").size = {0, 100};  // 1000 high
    struct Case {
        float normalized;
        float contentTop;
    };
    // The content is 1000 high in a view of 300, which leaves 700 to scroll. The top is 100 - (1 -
    // normalized) * 700, so 0.5 gives -250. Values outside 0..1 are not clamped: -0.3 gives 100 -
    // 910 = -810, an overscroll.
    const Case cases[] = {{1, 100}, {0, -600}, {0.5f, -250}, {-0.3f, -810}};
    for (const Case& c : cases) {
        view.scrollView->normalizedPosition.y = c.normalized;
        EXPECT_FLOAT_EQ(content.WorldRect().y, c.contentTop) << c.normalized;
    }
    // The rows were given width 0; the content's layout stretches them to the view.
    EXPECT_FLOAT_EQ(content.Child(0).WorldRect().width, 200);
}

TEST_F(LayoutTest, ForcedHeightToggleReflowsTheBoardColumn) {
    // The board column of the match screen: rows in a vertical layout that first stretches them
    // and then, with forced expansion off, packs them at their own height.
    Node& column = AddLayout(ui.Root(), "groupGame", Layout::Axis::Vertical, {400, 800});
    column.Place({0, 0}, {0, 0}, {400, 800});
    column.layout->padding.top = 50;
    for (int i = 0; i < 2; ++i)
        column.AddChild("row").size = {400, 100};
    EXPECT_FLOAT_EQ(column.Child(1).WorldRect().y, 425);  // 50 + 375
    // The flag is flipped after a rectangle has been read, so a result kept from that read would
    // fail here. The second row moves up to 50 + 100 = 150.
    column.layout->childForceExpandHeight = false;
    EXPECT_FLOAT_EQ(column.Child(1).WorldRect().y, 150);
    EXPECT_FLOAT_EQ(column.Child(1).WorldRect().height, 100);
}

TEST_F(LayoutTest, WorldUnitsKeepTheDesignWidthOnPortraitScreens) {
    // The scale is the smaller of width / 540 and height / 960: here 2 against 2.5. The width
    // stays at 540 units and the spare height becomes extra world.
    ui.SetScreenSize({1080, 2400});
    EXPECT_FLOAT_EQ(ui.PixelsPerUnit(), 2);
    EXPECT_EQ(ui.WorldSize(), (Vec2{540, 1200}));
    // Points beyond the screen edge are converted too, not clamped: 1620 / 2 = 810.
    EXPECT_EQ(ui.ScreenToWorld({1620, 0}), (Vec2{810, 0}));
    ui.SetScreenSize({1920, 960});  // landscape: the design height fits
    EXPECT_EQ(ui.WorldSize(), (Vec2{1920, 960}));
    EXPECT_EQ(ui.Root().WorldRect(), (Rect{0, 0, 1920, 960}));
}

TEST_F(LayoutTest, ParagraphsTakeTheHeightOfTheirWrappedText) {
    // Headless runs estimate: 0.55 em a character, 1 em for CJK, 1.3 em a line.
    Node& estimate = ui.Root().AddChild("estimate").SetText("Dragon 龙");
    estimate.text->fontSize = 20;
    EXPECT_EQ(ui.MeasureText(estimate, 0), (Vec2{7 * 11 + 20, 26}));
    // The estimate is 97 wide, so a limit of 80 needs two lines of 26. The width 0 above means no
    // wrapping.
    EXPECT_FLOAT_EQ(ui.MeasureText(estimate, 80).y, 52);

    // A piece description: a fitted column of wrapped paragraphs in a scroll view.
    ui.SetTextMeasure([](const std::string& text, const Text& style, float wrapWidth) {
        // Ten units a character, lines of one em.
        const float width = 10.0f * static_cast<float>(text.size());
        // Rounding up gives a partly filled last line its full height; 700 / 280 = 2.5 becomes 3.
        const float lines = wrapWidth > 0 ? std::ceil(width / wrapWidth) : 1;
        return Vec2{width, lines * style.fontSize};
    });
    Node& view = AddScrollView(ui.Root(), "description", {300, 200}, 10);
    view.Place({0, 0}, {0, 0}, {300, 200});
    Node& content = *view.Find("Content");
    // Side padding narrows the 300 wide view to 280 before the text is wrapped, so the heights
    // below depend on width being settled first.
    content.layout->padding = {10, 10, 0, 0};
    const std::string texts[] = {std::string(25, 'a'), std::string(70, 'b')};
    for (const std::string& t : texts) {
        Node& p = content.AddChild("paragraph").SetText(t);
        p.text->wrap = true;
        p.text->fontSize = 20;
        p.layoutElement.fitText = true;
    }
    // 280 wide: 250 units fit one line, 700 units take three.
    EXPECT_FLOAT_EQ(content.Child(0).RectSize().y, 20);
    EXPECT_FLOAT_EQ(content.Child(1).RectSize().y, 60);
    // The first paragraph's 20 plus the spacing of 10; the content then ends at 30 + 60 = 90.
    EXPECT_FLOAT_EQ(content.Child(1).WorldRect().y, 30);
    EXPECT_FLOAT_EQ(content.RectSize().y, 90);
    Node& title = ui.Root().AddChild("title").SetText("Dragon");
    // An unwrapped text is fitted in both directions: six characters of 10 units and one line of
    // 30.
    title.layoutElement.fitText = true;
    title.text->fontSize = 30;
    EXPECT_EQ(title.RectSize(), (Vec2{60, 30}));
}

}  // namespace
}  // namespace chess::ui
