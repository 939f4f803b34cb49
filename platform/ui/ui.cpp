/*
 * Holds a tree of nodes and turns pointer, wheel, key and text input into changes of its controls
 * and calls to their handlers. PointerDown finds the control and the scroll view under the press,
 * PointerMove drags one of them, and PointerUp clicks the control if the pointer is still on it.
 * Typed text goes to the focused field through EditInput. Any handler may destroy nodes: Bury
 * keeps their memory until CollectGarbage and clears the focus and pointer state that named them,
 * so code after a handler call can still ask whether its node is destroyed.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/l10n/string_tables.h"
#include "platform/log/log.h"
#include "platform/ui/layout_pass.h"
#include "platform/ui/text_format.h"
#include "platform/ui/text_runs.h"

namespace chess::ui {

namespace {
// How far a press may move (world units) before it becomes a drag and no longer a tap.
constexpr float kDragThreshold = 8;
}  // namespace

Ui::Ui(Scheduler& scheduler, Vec2 designSize)
    : scheduler_(scheduler), design_(designSize), screen_(designSize) {
    root_ = std::make_unique<Node>(*this, "Root");
    root_->pivot = {0, 0};
    root_->size = designSize;
}

Ui::~Ui() {
    // Children go first, so no node outlives the Ui they point to.
    root_->DestroyChildren();
    graveyard_.clear();
}

void Ui::SetScreenSize(Vec2 pixels) {
    // A window without a size keeps the last scale instead of getting one of 0.
    if (pixels.x <= 0 || pixels.y <= 0)
        return;
    screen_ = pixels;
    // The smaller ratio lets the whole design fit: 100 x 200 on 300 x 400 pixels gives min(3, 2) =
    // 2.
    scale_ = std::min(pixels.x / design_.x, pixels.y / design_.y);
}

std::string Ui::Localize(std::string_view key) const {
    if (strings_ == nullptr)
        return std::string(key);
    return strings_->Get(key);
}

Vec2 Ui::MeasureText(const Node& label, float wrapWidth) const {
    if (!label.text)
        return {0, 0};
    const std::string shown = label.LastDisplayedText();
    if (textMeasure_)
        return textMeasure_(shown, *label.text, wrapWidth);
    // Without a measuring hook the size is an estimate: a full em for each character from U+2E80
    // to U+FFEF and 0.55 em for the others. "King" at size 20 measures 4 x 11 = 44 wide and 1.3 x
    // 20 = 26 high.
    const float em = label.text->fontSize;
    const auto width = [em](std::string_view line) {
        float w = 0;
        for (char32_t c : DecodeUtf8(line))
            w += (c >= 0x2E80 && c <= 0xFFEF) ? em : 0.55f * em;
        return w;
    };
    // A wrapWidth of 0 or less means no wrapping; only newlines break the text then.
    const auto lines = BreakLines(shown, wrapWidth > 0 ? wrapWidth : 1e30f, width);
    float widest = 0;
    for (const auto& line : lines)
        widest = std::max(widest, width(line));
    return {widest, 1.3f * em * static_cast<float>(lines.size())};
}

void Ui::RegisterTemplate(std::string name, std::function<void(Node& root)> build) {
    templates_[std::move(name)] = std::move(build);
}

bool Ui::HasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

Node& Ui::Instantiate(std::string_view templateName, Node& parent, std::string nodeName) {
    Node& node =
        parent.AddChild(nodeName.empty() ? std::string(templateName) : std::move(nodeName));
    auto it = templates_.find(templateName);
    // The caller still gets a valid node, just an empty one.
    if (it == templates_.end()) {
        log::Debug("Unknown template: " + std::string(templateName));
        return node;
    }
    const auto build = it->second;  // a template may register others while it builds
    build(node);
    return node;
}

void Ui::UpdateLayout() {
    LayoutPass::Run(*root_, WorldSize());
}

namespace {

// Children are tried last to first and before their parent, so of two overlapping siblings the
// later one wins. A node that clips hides its children outside its rectangle from touches; without
// clipping they can be hit beyond it. Clearing blocksTouches takes the whole subtree out.
Node* HitNode(Node& node, Vec2 world) {
    if (!node.active || !node.blocksTouches)
        return nullptr;
    const Rect rect = node.LastWorldRect();
    if (!node.clipChildren || rect.Contains(world)) {
        for (size_t i = node.ChildCount(); i > 0; --i)
            if (Node* hit = HitNode(node.Child(i - 1), world))
                return hit;
    }
    if (node.hitTarget && rect.Contains(world))
        return &node;
    return nullptr;
}

bool IsControl(const Node& n) {
    return n.button || n.toggle || n.slider || n.textInput;
}

bool IsInside(const Node* node, const Node* ancestor) {
    for (; node != nullptr; node = node->Parent())
        if (node == ancestor)
            return true;
    return false;
}

}  // namespace

Node* Ui::HitTest(Vec2 world) {
    // HitNode reads the rectangles stored by the last layout, so they must be fresh.
    UpdateLayout();
    for (size_t i = root_->ChildCount(); i > 0; --i)
        if (Node* hit = HitNode(root_->Child(i - 1), world))
            return hit;
    // The root is not tested against its rectangle and so catches points outside it too.
    return root_->hitTarget && root_->active ? root_.get() : nullptr;
}

void Ui::PointerDown(Vec2 world) {
    pointer_ = Pointer{};
    pointer_.down = true;
    pointer_.start = pointer_.last = world;
    Node* hit = HitTest(world);
    // The nearest control and the nearest scroll view are kept apart: a press on a button in a
    // list holds both until it proves to be a tap or a drag.
    for (Node* n = hit; n != nullptr; n = n->Parent()) {
        if (pointer_.control == nullptr && IsControl(*n))
            pointer_.control = n;
        if (pointer_.scroll == nullptr && n->scrollView)
            pointer_.scroll = n;
    }
    // Checked after the choice: a disabled control swallows the press and does not pass it to a
    // control further out.
    if (pointer_.control && !pointer_.control->IsInteractableInHierarchy())
        pointer_.control = nullptr;
    if (pointer_.scroll && !pointer_.scroll->IsInteractableInHierarchy())
        pointer_.scroll = nullptr;
    if (focused_ != nullptr && pointer_.control != focused_)
        Focus(nullptr);
    // pointer_.control is tested anew because the onEndEdit handler run by Focus may have
    // destroyed it, and ForgetDestroyed then sets it to null.
    if (pointer_.control && pointer_.control->slider)
        SetSliderFromPointer(*pointer_.control, world);
}

void Ui::PointerMove(Vec2 world) {
    if (!pointer_.down)
        return;
    const Vec2 delta = world - pointer_.last;
    pointer_.last = world;
    if (pointer_.control && pointer_.control->slider) {
        SetSliderFromPointer(*pointer_.control, world);
        return;
    }
    const Vec2 moved = world - pointer_.start;
    if (!pointer_.dragging && std::hypot(moved.x, moved.y) > kDragThreshold) {
        pointer_.dragging = true;
        pointer_.control = nullptr;  // a drag is not a tap
        if (pointer_.scroll) {
            // The first drag step scrolls by the whole way since the press. With moves to 5 and
            // then 9 units, nothing happens at 5 and the list scrolls by 9, not by 4, so it stays
            // under the finger.
            ScrollBy(*pointer_.scroll, moved);
            return;
        }
    }
    if (pointer_.dragging && pointer_.scroll)
        ScrollBy(*pointer_.scroll, delta);
}

void Ui::PointerUp(Vec2 world) {
    if (!pointer_.down)
        return;
    // Handles the release point as a last move, so a jump past the threshold still counts as a
    // drag. The control is read afterwards because this call may clear it.
    PointerMove(world);
    Node* control = pointer_.control;
    // Cleared before the click, so the handler meets no press in progress.
    pointer_ = Pointer{};
    if (control == nullptr || control->slider)
        return;
    if (IsInside(HitTest(world), control) && control->IsActiveInHierarchy())
        Click(*control);
}

void Ui::Tap(Vec2 world) {
    PointerDown(world);
    PointerUp(world);
}

void Ui::Click(Node& control) {
    if (control.button)
        control.button->onClick();
    // The button's handler may have destroyed its own node; the toggle and text field parts are
    // then skipped.
    if (control.IsDestroyed())
        return;
    if (control.toggle) {
        control.toggle->isOn = !control.toggle->isOn;
        control.toggle->onValueChanged(control.toggle->isOn);
    }
    if (control.textInput)
        Focus(&control);
}

void Ui::Wheel(Vec2 world, float notches) {
    Node* hit = HitTest(world);
    for (Node* n = hit; n != nullptr; n = n->Parent()) {
        // A disabled scroll view is passed over for the next one outwards, unlike in PointerDown.
        // The first that fits takes the wheel, even when it is already at its end.
        if (n->scrollView && n->IsInteractableInHierarchy()) {
            const float step = notches * n->scrollView->wheelStep;
            ScrollBy(*n, n->scrollView->vertical ? Vec2{0, step} : Vec2{step, 0});
            return;
        }
    }
}

void Ui::ScrollBy(Node& scrollNode, Vec2 worldDelta) {
    ScrollView& s = *scrollNode.scrollView;
    Node* content = scrollNode.Find(s.content);
    if (content == nullptr)
        return;
    const Vec2 scale = scrollNode.WorldScale();
    // World distance becomes the node's own units, with a scale of 0 counted as 1.
    const Vec2 delta{worldDelta.x / (scale.x == 0 ? 1 : scale.x),
                     worldDelta.y / (scale.y == 0 ? 1 : scale.y)};
    const Vec2 view = scrollNode.RectSize();
    // Only the part that sticks out can scroll: content 900 wide in a view of 300 leaves 600, so
    // dragging 60 to the left adds 0.1. An axis where the content fits is left alone, which also
    // avoids dividing by zero.
    const Vec2 whole = content->RectSize();
    const Vec2 before = s.normalizedPosition;
    // Moving the content right shows its left part (towards 0); moving it down shows its top
    // (towards 1).
    if (s.horizontal && whole.x > view.x)
        s.normalizedPosition.x =
            std::clamp(s.normalizedPosition.x - delta.x / (whole.x - view.x), 0.0f, 1.0f);
    if (s.vertical && whole.y > view.y)
        s.normalizedPosition.y =
            std::clamp(s.normalizedPosition.y + delta.y / (whole.y - view.y), 0.0f, 1.0f);
    if (!(s.normalizedPosition == before))
        s.onValueChanged(s.normalizedPosition);
}

void Ui::SetSliderFromPointer(Node& sliderNode, Vec2 world) {
    Slider& s = *sliderNode.slider;
    const Rect rect = sliderNode.WorldRect();
    // On a slider from 0 to 10 whose rectangle starts at 100 and is 200 wide, a pointer at 150
    // gives 0.25 and so 2.5, or 3 with wholeNumbers. A slider without width gives its minimum.
    const float t = rect.width > 0 ? std::clamp((world.x - rect.x) / rect.width, 0.0f, 1.0f) : 0;
    float value = s.minValue + t * (s.maxValue - s.minValue);
    if (s.wholeNumbers)
        value = std::round(value);
    // Moves that leave the value alone do not call the handler.
    if (value == s.value)
        return;
    s.value = value;
    s.onValueChanged(value);
}

void Ui::Focus(Node* textInputNode) {
    if (textInputNode != nullptr && !textInputNode->textInput)
        textInputNode = nullptr;
    if (textInputNode == focused_)
        return;
    Node* previous = focused_;
    // Set before onEndEdit runs, so a handler that asks for focus itself starts from the new
    // state. The hook below reports whatever focused_ is after that handler.
    focused_ = textInputNode;
    if (previous != nullptr)
        previous->textInput->onEndEdit(previous->textInput->value);
    if (textInputHook_)
        textInputHook_(focused_ != nullptr, focused_ ? focused_->WorldRect() : Rect{});
}

void Ui::EditInput(Node& input, std::string value) {
    TextInput& in = *input.textInput;
    // maxLength counts characters, not bytes, and 0 means no limit.
    if (in.maxLength > 0 && Utf8Length(value) > in.maxLength)
        value = Utf8Prefix(value, in.maxLength);
    if (value == in.value)
        return;
    in.value = std::move(value);
    in.onValueChanged(in.value);
}

void Ui::TextEntered(std::string_view utf8) {
    if (focused_ == nullptr)
        return;
    std::string clean;
    for (char32_t cp : DecodeUtf8(utf8))
        if (cp >= 0x20 && cp != 0x7F)
            clean += EncodeUtf8(cp);  // a single line: no controls
    EditInput(*focused_, focused_->textInput->value + clean);
}

void Ui::KeyPressed(Key key) {
    if (focused_ == nullptr)
        return;
    switch (key) {
        case Key::Backspace: {
            std::string value = focused_->textInput->value;
            Utf8PopBack(value);
            EditInput(*focused_, std::move(value));
            break;
        }
        // All three keys only end the editing; Escape keeps the typed value as well.
        case Key::Return:
        case Key::Escape:
        case Key::Tab:
            Focus(nullptr);
            break;
    }
}

void Ui::Bury(std::unique_ptr<Node> node) {
    graveyard_.push_back(std::move(node));
    ForgetDestroyed();
}

void Ui::ForgetDestroyed() {
    // A destroyed field loses the focus without an onEndEdit call; only the hook is told.
    if (focused_ != nullptr && focused_->IsDestroyed()) {
        focused_ = nullptr;
        if (textInputHook_)
            textInputHook_(false, Rect{});
    }
    if (pointer_.control != nullptr && pointer_.control->IsDestroyed())
        pointer_.control = nullptr;
    if (pointer_.scroll != nullptr && pointer_.scroll->IsDestroyed())
        pointer_.scroll = nullptr;
}

// Frees the buried nodes for good, so call it between events, when no handler or input method
// still holds a reference to one.
void Ui::CollectGarbage() {
    graveyard_.clear();
}

}  // namespace chess::ui
