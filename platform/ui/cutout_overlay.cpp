/*
 * Darkens an area with four flat panels placed round a rectangular hole, so no panel lies under a
 * touch in the hole. The hole is stored in world units, and each fit or close rearranges the same
 * panels. Nothing follows the target, so one that moves later needs a new fit.
 */
#include "platform/ui/cutout_overlay.h"

#include <algorithm>

namespace chess::ui {

namespace {
Node& AddShade(Node& root, const char* name, Color shade) {
    Node& part = root.AddChild(name);
    part.anchorMin = part.anchorMax = part.pivot = {0, 0};
    part.SetImage("", shade);
    return part;
}

void SetPart(Node& part, Vec2 topLeft, Vec2 size) {
    part.position = topLeft;
    part.size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
    part.active = part.size.x > 0 && part.size.y > 0;
}
}  // namespace

CutoutOverlay::CutoutOverlay(Node& parent, std::string name, Color shade) {
    root_ = &parent.AddChild(std::move(name));
    root_->Stretch();
    top_ = &AddShade(*root_, "Top", shade);
    bottom_ = &AddShade(*root_, "Bottom", shade);
    left_ = &AddShade(*root_, "Left", shade);
    right_ = &AddShade(*root_, "Right", shade);
    Arrange();
}

void CutoutOverlay::FitTo(const Node& target, float margin) {
    const Rect r = target.WorldRect();
    FitTo(Rect{r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin});
}

void CutoutOverlay::FitTo(Rect world) {
    hole_ = world;
    Arrange();
}

void CutoutOverlay::CloseHole() {
    hole_.reset();
    Arrange();
}

void CutoutOverlay::Arrange() {
    // The four panels in the overlay's own units, from its top-left corner.
    const Rect area = root_->WorldRect();
    const Vec2 scale = root_->WorldScale();
    const auto local = [&](Vec2 world) {
        // A zero scale divides by 1 instead, which keeps the panel sizes finite.
        return (world - area.Min()) / Vec2{scale.x == 0 ? 1 : scale.x, scale.y == 0 ? 1 : scale.y};
    };
    const Vec2 full = local(area.Max());
    if (!hole_) {
        SetPart(*top_, {0, 0}, full);
        SetPart(*bottom_, {0, 0}, {0, 0});
        SetPart(*left_, {0, 0}, {0, 0});
        SetPart(*right_, {0, 0}, {0, 0});
        return;
    }
    // Top and bottom span the full width and the sides fill only the band between, so nothing is
    // darkened twice. In an unscaled 540 by 960 area, a hole at (100, 200) of 50 by 40 gives sides
    // 100 and 390 wide.
    const Rect clipped = hole_->Intersect(area);
    const Vec2 a = local(clipped.Min());
    const Vec2 b = local(clipped.Max());
    SetPart(*top_, {0, 0}, {full.x, a.y});
    SetPart(*bottom_, {0, b.y}, {full.x, full.y - b.y});
    SetPart(*left_, {0, a.y}, {a.x, b.y - a.y});
    SetPart(*right_, {b.x, a.y}, {full.x - b.x, b.y - a.y});
}

}  // namespace chess::ui
