/*
 * Walks the node tree from the root down and writes each node's size, pivot place and world
 * transform. At each node it updates the control's visuals, places the children by their anchors,
 * lets a layout or a scroll view overwrite those places, and then descends. Sizes that follow
 * content are measured ahead of the walk through Preferred, which looks down the tree. The results
 * stay in the nodes, where their geometry queries read them.
 */
#include "platform/ui/layout_pass.h"

#include <algorithm>
#include <vector>

#include "platform/ui/text_format.h"
#include "platform/ui/ui.h"

namespace chess::ui {

namespace {

float Axis(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void SetAxis(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

// Children that fail this keep the place their anchors gave them and take no slot or spacing.
bool InLayout(const Node& child) {
    return child.active && !child.layoutElement.ignoreLayout;
}

// The share of the spare room put before a child: 0 at the start, 0.5 centred, 1 at the end.
float AlignFactor(const Layout& layout, int axis) {
    if (axis == 0)
        return layout.childAlignX == HAlign::Left     ? 0
               : layout.childAlignX == HAlign::Center ? 0.5f
                                                      : 1;
    return layout.childAlignY == VAlign::Top ? 0 : layout.childAlignY == VAlign::Middle ? 0.5f : 1;
}

}  // namespace

// Follows the same rule as crossSize in PlaceLayoutChildren; if the two differed, a fitted column
// would be measured at other text widths than it is laid out with.
float LayoutPass::ChildWidth(const Node& container, const Node& child, float innerWidth) {
    const Layout& l = *container.layout;
    if (l.axis == Layout::Axis::Vertical && l.controlChildWidth &&
        (l.childForceExpandWidth || child.layoutElement.flexibleWidth > 0))
        return innerWidth;
    return Preferred(child, 0, -1);
}

// Sources in order of precedence: an explicit preferred size, the label's text, the sum of the
// children of a fitted container, then the node's own size. It recurses through nested fitted
// containers and changes nothing.
float LayoutPass::Preferred(const Node& node, int axis, float width) {
    const float set =
        axis == 0 ? node.layoutElement.preferredWidth : node.layoutElement.preferredHeight;
    if (set > 0)
        return set;
    if (width < 0)
        width = node.size.x;
    if (node.layoutElement.fitText && node.text) {
        // A wrapped label keeps the width it is given and grows downwards.
        if (axis == 0)
            return node.text->wrap ? node.size.x : node.GetUi().MeasureText(node, 0).x;
        return node.GetUi().MeasureText(node, node.text->wrap ? width : 0).y;
    }
    // Only the main axis follows the children; the cross axis falls through to the node's own
    // size.
    if (node.layout && node.layout->fitContent) {
        const Layout& l = *node.layout;
        const int main = l.axis == Layout::Axis::Vertical ? 1 : 0;
        if (axis == main) {
            float total =
                main == 1 ? l.padding.top + l.padding.bottom : l.padding.left + l.padding.right;
            const float inner = width - l.padding.left - l.padding.right;
            int count = 0;
            for (size_t i = 0; i < node.ChildCount(); ++i) {
                const Node& child = node.Child(i);
                if (!InLayout(child))
                    continue;
                total += main == 1 ? Preferred(child, 1, ChildWidth(node, child, inner))
                                   : Preferred(child, 0, -1);
                ++count;
            }
            if (count > 1)
                total += l.spacing * static_cast<float>(count - 1);
            return total;
        }
    }
    return Axis(node.size, axis);
}

void LayoutPass::Run(Node& root, Vec2 worldSize) {
    // The root fills the screen whatever its anchors, position and size say.
    root.computedSize_ = worldSize;
    root.pivotInParent_ = root.pivot * worldSize;  // the screen's top-left corner is the origin
    Compute(root, {0, 0}, {1, 1});
}

// Size and pivot place from the anchors, in the parent's own units (origin at its pivot).
void LayoutPass::PlaceByAnchors(Node& child, Vec2 parentSize, Vec2 parentPivot) {
    // Offsets count from the parent's pivot, so its top-left corner is at minus pivot times size:
    // -100 for a width of 200 and a pivot of 0.5.
    const Vec2 parentMin = parentPivot * parentSize * -1.0f;
    const Vec2 a0 = parentMin + child.anchorMin * parentSize;
    const Vec2 a1 = parentMin + child.anchorMax * parentSize;
    // The size field adds to the span between the anchors: anchors 0 and 1 in a 400 wide parent
    // with size -40 give 360, and equal anchors leave the size alone.
    child.computedSize_ = (a1 - a0) + child.size;
    // Sizes that follow the content: the width first, since wrapped text and fitted columns
    // take their height from it.
    const bool fitsText = child.layoutElement.fitText && child.text;
    const bool fitsRow =
        child.layout && child.layout->fitContent && child.layout->axis == Layout::Axis::Horizontal;
    const bool fitsColumn =
        child.layout && child.layout->fitContent && child.layout->axis == Layout::Axis::Vertical;
    if (fitsRow || (fitsText && !child.text->wrap))
        child.computedSize_.x = Preferred(child, 0, -1);
    if (fitsColumn || fitsText)
        child.computedSize_.y = Preferred(child, 1, child.computedSize_.x);
    // The pivot's place does not depend on the fitted size, so a label that grows does so around
    // its pivot.
    child.pivotInParent_ = a0 + (a1 - a0) * child.pivot + child.position;
}

void LayoutPass::PlaceLayoutChildren(Node& node) {
    const Layout& l = *node.layout;
    const int main = l.axis == Layout::Axis::Vertical ? 1 : 0;
    const int cross = 1 - main;
    const Vec2 size = node.computedSize_;
    const Vec2 innerMin = Vec2{l.padding.left, l.padding.top} - node.pivot * size;
    const Vec2 innerSize{size.x - l.padding.left - l.padding.right,
                         size.y - l.padding.top - l.padding.bottom};
    const bool controlMain = main == 1 ? l.controlChildHeight : l.controlChildWidth;
    const bool controlCross = cross == 1 ? l.controlChildHeight : l.controlChildWidth;
    const bool expandMain = main == 1 ? l.childForceExpandHeight : l.childForceExpandWidth;
    const bool expandCross = cross == 1 ? l.childForceExpandHeight : l.childForceExpandWidth;

    std::vector<Node*> kids;
    for (size_t i = 0; i < node.ChildCount(); ++i)
        if (InLayout(node.Child(i)))
            kids.push_back(&node.Child(i));
    if (kids.empty())
        return;

    // Step 1. Across a column (along a row, below): stretched when expanding or flexible, else
    // the preferred size. Widths come first, as wrapped text takes its height from its width.
    const auto crossSize = [&](const Node& k, float knownWidth) {
        const float flexCross =
            cross == 1 ? k.layoutElement.flexibleHeight : k.layoutElement.flexibleWidth;
        if (controlCross && (expandCross || flexCross > 0))
            return Axis(innerSize, cross);
        return Preferred(k, cross, knownWidth);
    };
    // Step 2. Along the main axis each child's slot is its preferred size plus its share of
    // the free space by flexible weight (forced expansion gives every child at least weight 1).
    std::vector<float> pref, flex, across;
    float total = l.spacing * static_cast<float>(kids.size() - 1);
    float flexSum = 0;
    for (Node* k : kids) {
        if (main == 1) {
            across.push_back(crossSize(*k, -1));
            pref.push_back(Preferred(*k, 1, across.back()));
        } else {
            // In a row the heights wait until the final widths are known in the loop below.
            pref.push_back(Preferred(*k, 0, -1));
        }
        float f = main == 1 ? k->layoutElement.flexibleHeight : k->layoutElement.flexibleWidth;
        if (expandMain)
            f = std::max(f, 1.0f);
        flex.push_back(f);
        total += pref.back();
        flexSum += f;
    }
    // Negative when the children do not fit; they are then not shrunk but run past the end.
    const float free = Axis(innerSize, main) - total;
    // Step 3. Without anyone to take the free space, the children are aligned as a block.
    float cursor = Axis(innerMin, main);
    if (free > 0 && flexSum <= 0)
        cursor += free * AlignFactor(l, main);

    for (size_t i = 0; i < kids.size(); ++i) {
        Node& k = *kids[i];
        // With 310 units inside, a gap of 10 and two children preferring 50 at weights 1 and 3,
        // 200 are free and the slots become 100 and 200.
        const float slotMain = pref[i] + (free > 0 && flexSum > 0 ? free * flex[i] / flexSum : 0);
        const float childMain = controlMain ? slotMain : pref[i];
        const float childCross = main == 1 ? across[i] : crossSize(k, childMain);
        Vec2 childSize, childMin;
        SetAxis(childSize, main, childMain);
        SetAxis(childSize, cross, childCross);
        // A child whose main size the layout does not control keeps its preferred size and is
        // aligned within its larger slot.
        SetAxis(childMin, main, cursor + (slotMain - childMain) * AlignFactor(l, main));
        SetAxis(
            childMin, cross,
            Axis(innerMin, cross) + (Axis(innerSize, cross) - childCross) * AlignFactor(l, cross));
        k.computedSize_ = childSize;
        k.pivotInParent_ = childMin + k.pivot * childSize;
        cursor += slotMain + l.spacing;
    }
}

void LayoutPass::PlaceScrollContent(Node& node) {
    const ScrollView& s = *node.scrollView;
    Node* content = node.Find(s.content);
    if (content == nullptr)
        return;
    // The content's top-left corner travels from the viewport's top-left corner (position 1
    // vertically, 0 horizontally) by the part of the content that does not fit.
    const Vec2 viewMin = node.pivot * node.computedSize_ * -1.0f;
    // Content smaller than the viewport has no travel and stays at the top left. For content 1000
    // high in a view of 400, the travel is 600 and a vertical position of 0.25 lifts it by 450.
    const Vec2 travel{std::max(0.0f, content->computedSize_.x - node.computedSize_.x),
                      std::max(0.0f, content->computedSize_.y - node.computedSize_.y)};
    Vec2 contentMin = viewMin;
    if (s.horizontal)
        contentMin.x -= travel.x * s.normalizedPosition.x;
    if (s.vertical)
        contentMin.y -= travel.y * (1 - s.normalizedPosition.y);
    content->pivotInParent_ = contentMin + content->pivot * content->computedSize_;
}

void LayoutPass::SyncControlVisuals(Node& node) {
    if (node.toggle) {
        if (Node* mark = node.Find(node.toggle->checkmark))
            mark->active = node.toggle->isOn;
    }
    if (node.slider) {
        const Slider& s = *node.slider;
        const float range = s.maxValue - s.minValue;
        // A range of zero or less puts the slider at its start rather than dividing by it.
        const float t = range > 0 ? std::clamp((s.value - s.minValue) / range, 0.0f, 1.0f) : 0;
        if (Node* fill = node.Find(s.fill)) {
            fill->anchorMin = {0, 0};
            fill->anchorMax = {t, 1};
        }
        if (Node* handle = node.Find(s.handle)) {
            handle->anchorMin = handle->anchorMax = {t, 0.5f};
            handle->position = {0, 0};
        }
    }
    if (node.textInput) {
        const TextInput& in = *node.textInput;
        if (Node* label = node.Find(in.label)) {
            const bool editing = node.GetUi().FocusedInput() == &node;
            if (!label->text)
                label->text.emplace();
            // A key wins over plain text when a label is shown, so one left from the placeholder
            // would hide what was typed.
            label->text->key.clear();
            label->text->args.clear();
            if (in.value.empty() && !editing) {
                label->text->text = in.placeholder;
                label->text->key = in.placeholderKey;
                label->color = in.placeholderColor;
            } else {
                std::string shown;
                if (in.password)
                    for (size_t i = Utf8Length(in.value); i > 0; --i)
                        shown += "\u2022";
                else
                    shown = in.value;
                if (editing)
                    shown += "|";
                label->text->text = shown;
                label->color = in.textColor;
            }
        }
    }
}

void LayoutPass::Compute(Node& node, Vec2 parentWorldOrigin, Vec2 parentWorldScale) {
    // The node's own scale acts on its content and children but not on the place of its pivot,
    // which is measured in the parent's units.
    node.worldOrigin_ = parentWorldOrigin + node.pivotInParent_ * parentWorldScale;
    node.worldScale_ = parentWorldScale * node.scale;
    // Must come before the children are placed, as it sets their anchors, active flags and label
    // text, all of which the placing reads.
    SyncControlVisuals(node);
    for (size_t i = 0; i < node.ChildCount(); ++i)
        PlaceByAnchors(node.Child(i), node.computedSize_, node.pivot);
    if (node.layout)
        PlaceLayoutChildren(node);
    // Comes after the layout since it needs the content's final size and overrides its place.
    if (node.scrollView)
        PlaceScrollContent(node);
    for (size_t i = 0; i < node.ChildCount(); ++i)
        Compute(node.Child(i), node.worldOrigin_, node.worldScale_);
}

}  // namespace chess::ui
