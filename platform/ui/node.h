#pragma once
// A node of the retained scene graph: a named rectangle with what it shows (colour, image,
// text), how it fades, how it lays out its children and which control it is. Screens are built
// and changed as this data; the renderer draws it or, headless, nothing does.
//
// The rectangle follows the anchor model: the anchors pick a part of the parent's rectangle
// (0..1 on each axis), `size` is added to that part's size, and `position` moves the pivot from
// its place in it. With equal anchors the node has exactly `size`; anchors (0,0)-(1,1) with zero
// size stretch it over the parent. `scale` scales the node and its children about the pivot.
// A parent's layout overrides the rectangle of the children it places.
//
// Opacity, interactable and blocksTouches form the node's fade group: the opacity multiplies
// the whole subtree, a non-interactable subtree takes no input, and a subtree that does not
// block touches lets taps through to what lies under it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/schedule/scheduler.h"
#include "platform/ui/components.h"
#include "platform/ui/geometry.h"

namespace chess::ui {

class Ui;

// Everything a template copy takes over from its original.
struct NodeData {
    std::string name;
    bool active = true;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
    Vec2 scale{1, 1};

    float opacity = 1;
    bool interactable = true;
    bool blocksTouches = true;

    Color color = Color::White();
    std::optional<Image> image;
    std::optional<Text> text;
    bool hitTarget = false;     // takes taps (images and controls set it)
    bool clipChildren = false;  // children are drawn and tapped only inside the rectangle

    std::optional<Layout> layout;
    LayoutElement layoutElement;

    std::optional<Button> button;
    std::optional<Toggle> toggle;
    std::optional<Slider> slider;
    std::optional<TextInput> textInput;
    std::optional<ScrollView> scrollView;
};

class Node : public NodeData {
  public:
    Node(Ui& ui, std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Ui& GetUi() const { return *ui_; }
    Node* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    Node& Child(size_t index) const { return *children_.at(index); }

    // A new empty child, placed last (drawn over its older siblings).
    Node& AddChild(std::string name);
    // The first descendant along a path of names ("Panel/Ok/Label"), or nullptr.
    Node* Find(std::string_view path) const;
    // The first node of this name in the subtree (depth first, this node included), or nullptr.
    Node* FindDeep(std::string_view name);

    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    // Moves the node under another parent (last). With keepWorldPosition its pivot stays where
    // it is on the screen.
    void SetParent(Node& newParent, bool keepWorldPosition);

    // Detaches the node at once (it is no longer drawn, found or tapped) and stops its routines
    // and those of its subtree; the memory goes at the end of the frame, so a control may destroy
    // its own panel from its listener.
    void Destroy();
    void DestroyChildren();
    bool IsDestroyed() const { return destroyed_; }

    void SetActive(bool value) { active = value; }
    // Active with every ancestor up to the root.
    bool IsActiveInHierarchy() const;
    // Interactable and blocking touches with every ancestor.
    bool IsInteractableInHierarchy() const;
    // The opacity the subtree multiplies down to this node.
    float OpacityInHierarchy() const;

    // Shortcuts for common set-ups.
    Node& Stretch(Padding inset = {});                   // fills the parent, less the inset
    Node& Place(Vec2 anchor, Vec2 position, Vec2 size);  // anchored point, pivot on the anchor
    Node& SetImage(std::string sprite, Color tint = Color::White());
    Node& SetText(std::string plain);
    Node& SetKey(std::string key);
    // The text the label shows now (the string-table entry for a key, arguments filled in).
    std::string DisplayedText() const;
    std::string LastDisplayedText() const;  // as of the last layout (controls set their labels)
    Node& OnClick(std::function<void()> action);  // makes the node a button when it is not one

    // Computed geometry (the scene graph is laid out first when something changed).
    Vec2 RectSize() const;
    Rect WorldRect() const;
    // The rectangle as of the last layout, without laying out again (for the renderer and hit
    // testing, which lay out once per pass).
    Rect LastWorldRect() const;
    Vec2 WorldPosition() const;  // the pivot, in world units
    void SetWorldPosition(Vec2 world);
    Vec2 WorldScale() const;
    Vec2 LastWorldScale() const { return worldScale_; }  // as of the last layout
    // A point given in the node's own units (origin at the pivot) in world units, and back.
    Vec2 LocalToWorld(Vec2 local) const;
    Vec2 WorldToLocal(Vec2 world) const;

    // Routines owned by the node (its tweens among them): they stop when it is destroyed.
    RoutineGroup& Routines() { return routines_; }

    // Copies this subtree (data, not routines) under a parent; the copy's listeners are shared
    // copies of the original's.
    Node& CloneUnder(Node& parent) const;

  private:
    friend class Ui;
    friend class LayoutPass;
    void MarkDestroyed();
    // Takes this node out of its parent's children and hands over the ownership; the node
    // still names its parent. Only for a node that has one.
    std::unique_ptr<Node> DetachFromParent();

    Ui* ui_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    RoutineGroup routines_;
    bool destroyed_ = false;

    // Filled by the layout pass.
    Vec2 computedSize_{0, 0};
    Vec2 pivotInParent_{0, 0};  // in the parent's own units
    Vec2 worldOrigin_{0, 0};    // world position of the node's own origin (its pivot)
    Vec2 worldScale_{1, 1};
};

}  // namespace chess::ui
