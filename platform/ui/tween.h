#pragma once
// Tweens: a node's position, scale or opacity, or any plain value, moved from where it is to a
// target over a duration along an easing curve, one step per frame on the scheduler. A tween on
// a node belongs to the node's routines and ends with it; the completion action runs once when
// the tween reaches its end (not when it is stopped).
//
// Usage:
//   tweens.MoveX(panel, 0, 0.3, Ease::OutQuart).OnComplete([&] { old.SetActive(false); });
//   tweens.Fade(canvas, 1, smoothShowSpeed);
//   tweens.Value(1, 0.9f, 1.5, Ease::InOutQuad,
//                [&](float v) { list.scrollView->normalizedPosition.y = v; }, &list);

#include <functional>
#include <memory>
#include <vector>

#include "platform/schedule/scheduler.h"
#include "platform/ui/easing.h"
#include "platform/ui/node.h"

namespace chess::ui {

// One running tween; copies refer to the same tween.
class Tween {
  public:
    Tween() = default;

    // The action run when the tween ends at its target; replaces an earlier one.
    Tween& OnComplete(std::function<void()> action);
    // Stops the tween where it is; the completion action does not run.
    void Stop() const { handle_.Stop(); }
    bool IsRunning() const { return handle_.IsRunning(); }
    const RoutineHandle& Handle() const { return handle_; }

  private:
    friend class Tweens;
    struct State {
        std::function<void()> onComplete;
    };
    RoutineHandle handle_;
    std::shared_ptr<State> state_;
};

class Tweens {
  public:
    explicit Tweens(Scheduler& scheduler) : scheduler_(scheduler) {}
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // The node's position (relative to its anchors, see node.h).
    Tween Move(Node& node, Vec2 to, double seconds, Ease ease = Ease::Linear);
    Tween MoveX(Node& node, float to, double seconds, Ease ease = Ease::Linear);
    Tween MoveY(Node& node, float to, double seconds, Ease ease = Ease::Linear);
    // To a world position (the target is fixed when the tween starts).
    Tween MoveWorld(Node& node, Vec2 world, double seconds, Ease ease = Ease::Linear);
    Tween Scale(Node& node, Vec2 to, double seconds, Ease ease = Ease::Linear);
    Tween Scale(Node& node, float to, double seconds, Ease ease = Ease::Linear);
    // The node's fade-group opacity.
    Tween Fade(Node& node, float to, double seconds, Ease ease = Ease::Linear);
    // The alpha of the node's own colour (its image or text only).
    Tween FadeColor(Node& node, float alpha, double seconds, Ease ease = Ease::Linear);
    // A plain value from `from` to `to`, handed to `apply` at every step. With an owner node
    // the tween ends with it; without one the caller keeps the handle in its routine group.
    Tween Value(float from, float to, double seconds, Ease ease, std::function<void(float)> apply,
                Node* owner = nullptr);

    // Tweens started here and still running.
    size_t RunningCount() const;

  private:
    Tween Start(double seconds, Ease ease, std::function<void(float)> applyShare, Node* owner);

    Scheduler& scheduler_;
    mutable std::vector<RoutineHandle> running_;
};

}  // namespace chess::ui
