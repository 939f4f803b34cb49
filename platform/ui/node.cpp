/*
 * Keeps the tree of scene nodes: ownership, lookup, moving, destroying, copying and geometry
 * queries. A parent owns its children through unique pointers, so references to a node survive
 * reordering and a change of parent. World queries first ask the Ui to update the layout and then
 * read the fields the layout pass wrote; the variants starting with Last skip that step.
 */
#include "platform/ui/node.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text_format.h"
#include "platform/ui/ui.h"

namespace chess::ui {

Node::Node(Ui& ui, std::string nodeName) : ui_(&ui) {
    name = std::move(nodeName);
}

Node::~Node() = default;

Node& Node::AddChild(std::string childName) {
    children_.push_back(std::make_unique<Node>(*ui_, std::move(childName)));
    children_.back()->parent_ = this;
    return *children_.back();
}

// Each part between slashes matches a direct child by name, first in sibling order, inactive ones
// included; an empty path gives the node itself.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : current->children_)
            if (child->name == part) {
                next = child.get();
                break;
            }
        if (next == nullptr)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current);
}

Node* Node::FindDeep(std::string_view wanted) {
    if (name == wanted)
        return this;
    for (const auto& child : children_)
        if (Node* found = child->FindDeep(wanted))
            return found;
    return nullptr;
}

size_t Node::SiblingIndex() const {
    if (parent_ == nullptr)
        return 0;
    const auto& list = parent_->children_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return i;
    return 0;
}

void Node::SetSiblingIndex(size_t index) {
    if (parent_ == nullptr)
        return;
    auto& list = parent_->children_;
    // The index counts after removal: moving A of A, B, C to 2 first leaves B, C and then gives B,
    // C, A.
    index = std::min(index, list.size() - 1);
    auto self = DetachFromParent();
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void Node::SetAsLastSibling() {
    if (parent_ != nullptr)
        SetSiblingIndex(parent_->children_.size() - 1);
}

void Node::SetParent(Node& newParent, bool keepWorldPosition) {
    if (parent_ == nullptr || &newParent == parent_)
        return;
    for (const Node* n = &newParent; n != nullptr; n = n->parent_)
        if (n == this)
            return;  // a node cannot go under its own subtree
    // Read before the move, while the old ancestors still define it. Only the pivot's place is
    // kept; the scale follows the new parent.
    const Vec2 world = keepWorldPosition ? WorldPosition() : Vec2{};
    newParent.children_.push_back(DetachFromParent());
    parent_ = &newParent;
    if (keepWorldPosition)
        SetWorldPosition(world);
}

// Needs a parent, and leaves parent_ pointing at it, so the caller must set the new one or put the
// node back.
std::unique_ptr<Node> Node::DetachFromParent() {
    auto& list = parent_->children_;
    const auto at = list.begin() + static_cast<std::ptrdiff_t>(SiblingIndex());
    auto self = std::move(*at);
    list.erase(at);
    return self;
}

void Node::MarkDestroyed() {
    destroyed_ = true;
    routines_.StopAll();
    for (auto& child : children_)
        child->MarkDestroyed();
}

void Node::Destroy() {
    if (destroyed_ || parent_ == nullptr)
        return;  // the root lives as long as the Ui
    // Flags the whole subtree and stops its routines while it is still attached. Ownership then
    // passes to the Ui, so nothing here may touch the node after Bury.
    MarkDestroyed();
    auto self = DetachFromParent();
    parent_ = nullptr;
    ui_->Bury(std::move(self));
}

void Node::DestroyChildren() {
    while (!children_.empty())
        children_.back()->Destroy();
}

bool Node::IsActiveInHierarchy() const {
    for (const Node* n = this; n != nullptr; n = n->parent_)
        if (!n->active)
            return false;
    return !destroyed_;
}

bool Node::IsInteractableInHierarchy() const {
    for (const Node* n = this; n != nullptr; n = n->parent_)
        if (!n->interactable || !n->blocksTouches)
            return false;
    return true;
}

float Node::OpacityInHierarchy() const {
    float alpha = 1;
    for (const Node* n = this; n != nullptr; n = n->parent_)
        alpha *= n->opacity;
    return alpha;
}

Node& Node::Stretch(Padding inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // In a 400 wide parent, insets of 30 left and 10 right give size -40 and position 10: 360
    // wide, from 30 to 390.
    size = {-(inset.left + inset.right), -(inset.top + inset.bottom)};
    position = {(inset.left - inset.right) / 2, (inset.top - inset.bottom) / 2};
    return *this;
}

Node& Node::Place(Vec2 anchor, Vec2 pos, Vec2 sz) {
    // Sharing one value makes {1, 1} fit corner to corner at the bottom right, where a position of
    // {-10, -10} moves the node inwards.
    anchorMin = anchorMax = pivot = anchor;
    position = pos;
    size = sz;
    return *this;
}

Node& Node::SetImage(std::string sprite, Color tint) {
    image = Image{std::move(sprite)};
    color = tint;
    hitTarget = true;
    return *this;
}

Node& Node::SetText(std::string plain) {
    if (!text)
        text.emplace();
    text->text = std::move(plain);
    text->key.clear();
    return *this;
}

Node& Node::SetKey(std::string key) {
    if (!text)
        text.emplace();
    text->key = std::move(key);
    return *this;
}

std::string Node::DisplayedText() const {
    // The pass writes the text-field labels, so it has to run before the text is read.
    ui_->UpdateLayout();
    return LastDisplayedText();
}

std::string Node::LastDisplayedText() const {
    if (!text)
        return {};
    const std::string base = text->key.empty() ? text->text : ui_->Localize(text->key);
    return FillArguments(base, text->args);
}

Node& Node::OnClick(std::function<void()> action) {
    if (!button)
        button.emplace();
    button->onClick.Add(std::move(action));
    hitTarget = true;
    return *this;
}

Vec2 Node::RectSize() const {
    ui_->UpdateLayout();
    return computedSize_;
}

Rect Node::WorldRect() const {
    ui_->UpdateLayout();
    return LastWorldRect();
}

Rect Node::LastWorldRect() const {
    const Vec2 a = worldOrigin_ + (pivot * computedSize_) * Vec2{-1, -1} * worldScale_;
    const Vec2 b = a + computedSize_ * worldScale_;
    // A negative scale swaps the corners, so they are sorted to keep the width and height from
    // going negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Vec2 Node::WorldPosition() const {
    ui_->UpdateLayout();
    return worldOrigin_;
}

void Node::SetWorldPosition(Vec2 world) {
    if (parent_ == nullptr)
        return;
    ui_->UpdateLayout();
    const Vec2 inParent = parent_->WorldToLocal(world);
    // The pivot's place is the anchor part plus position, so the difference goes straight onto
    // position: at 30 with position 10, a target of 50 gives 30. A layout slot or scroll content
    // ignores position.
    position = position + (inParent - pivotInParent_);
}

Vec2 Node::WorldScale() const {
    ui_->UpdateLayout();
    return worldScale_;
}

Vec2 Node::LocalToWorld(Vec2 local) const {
    ui_->UpdateLayout();
    return worldOrigin_ + local * worldScale_;
}

Vec2 Node::WorldToLocal(Vec2 world) const {
    ui_->UpdateLayout();
    const Vec2 s{worldScale_.x == 0 ? 1 : worldScale_.x, worldScale_.y == 0 ? 1 : worldScale_.y};
    return (world - worldOrigin_) / s;
}

Node& Node::CloneUnder(Node& newParent) const {
    Node& copy = newParent.AddChild(name);
    // Copies only the data part; the links come from AddChild and the recursion, so no node is
    // shared. The new parent must lie outside this node's subtree.
    static_cast<NodeData&>(copy) = static_cast<const NodeData&>(*this);
    for (const auto& child : children_)
        child->CloneUnder(copy);
    return copy;
}

}  // namespace chess::ui
