#pragma once
// The layout pass: computes every node's size and world transform from the node data, top down,
// placing the children of layout containers and the content of scroll views. It also brings the
// controls' visuals (checkmark, slider fill and handle, text-field label) in line with their
// values, since those are what the pass positions.

#include "platform/ui/node.h"

namespace chess::ui {

class LayoutPass {
  public:
    // Lays out the root over a screen of the given world size.
    static void Run(Node& root, Vec2 worldSize);

    // The size a layout gives a child along an axis when it controls it (0 = x, 1 = y); for
    // the height, `width` is the width the node gets (negative: its own).
    static float Preferred(const Node& node, int axis, float width);

  private:
    static void Compute(Node& node, Vec2 parentWorldOrigin, Vec2 parentWorldScale);
    static void PlaceByAnchors(Node& child, Vec2 parentSize, Vec2 parentPivot);
    static void PlaceLayoutChildren(Node& node);
    static void PlaceScrollContent(Node& node);
    static void SyncControlVisuals(Node& node);
    // The width a vertical container gives a child whose inner width is `innerWidth`.
    static float ChildWidth(const Node& container, const Node& child, float innerWidth);
};

}  // namespace chess::ui
