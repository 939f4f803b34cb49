#pragma once
// The cut-out overlay of the guided tutorial: the screen darkened everywhere except a
// rectangular hole fitted to a target. The dark part swallows taps; a tap in the hole reaches
// whatever lies under it, so only the target can be pressed.
//
// Usage:
//   CutoutOverlay cutout(tutorialSystem);         // four dark panels under a stretched node
//   cutout.FitTo(*tutorialButtons[stage]);        // the hole over the element's rectangle
//   cutout.CloseHole();                           // the whole screen dark

#include <optional>
#include <string>

#include "platform/ui/node.h"

namespace chess::ui {

class CutoutOverlay {
  public:
    explicit CutoutOverlay(Node& parent, std::string name = "Cutout",
                           Color shade = {0, 0, 0, 0.7f});

    Node& Root() const { return *root_; }

    // The hole over the target's rectangle as it is now, grown by a margin on every side.
    void FitTo(const Node& target, float margin = 0);
    void FitTo(Rect world);
    // No hole: everything is dark.
    void CloseHole();
    // The hole in world units, when there is one.
    std::optional<Rect> Hole() const { return hole_; }

  private:
    void Arrange();

    Node* root_;
    Node* top_;
    Node* bottom_;
    Node* left_;
    Node* right_;
    std::optional<Rect> hole_;
};

}  // namespace chess::ui
