/*
 * Moves node values and plain numbers to a target, one step per scheduler frame. Each starter
 * fixes its two end values and packs them into a function of the share done, which Start runs as a
 * routine along the easing curve. The routine and the returned Tween share one State, so an action
 * given to OnComplete after the start still reaches the routine. Nodes are captured by reference,
 * so the node's routine group has to end the tween before the node goes.
 */
#include "platform/ui/tween.h"

#include <algorithm>

namespace chess::ui {

namespace {
// The share is not clamped: Lerp(10, 20, 1.1) gives 21, past the target.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}
}  // namespace

// A default-made Tween has no state, and the action given to it is dropped.
Tween& Tween::OnComplete(std::function<void()> action) {
    if (state_)
        state_->onComplete = std::move(action);
    return *this;
}

Tween Tweens::Start(double seconds, Ease ease, std::function<void(float)> applyShare, Node* owner) {
    Tween tween;
    tween.state_ = std::make_shared<Tween::State>();
    const double start = scheduler_.Now();
    auto state = tween.state_;
    tween.handle_ = scheduler_.Start(
        0,
        [&scheduler = scheduler_, start, seconds, ease, apply = std::move(applyShare),
         state]() -> std::optional<double> {
            // The share comes from the clock, not from a count of steps, so slow frames do not
            // lengthen the tween. A duration of 0 or less goes straight to the end without
            // dividing by it.
            const double t = seconds > 0 ? (scheduler.Now() - start) / seconds : 1.0;
            if (t < 1) {
                apply(Evaluate(ease, static_cast<float>(std::max(0.0, t))));
                return 0.0;  // the next frame
            }
            // The last step is exactly 1 and bypasses the curve, so the value lands on its target.
            apply(1);
            if (state->onComplete) {
                // Taken out of the state before the call, so that a Tween kept by the caller does
                // not hold on to what the action captured.
                const auto action = std::move(state->onComplete);
                state->onComplete = nullptr;
                action();
            }
            return std::nullopt;
        });
    if (owner != nullptr)
        owner->Routines().Add(tween.handle_);
    // Finished handles are dropped at each start, which keeps the list from growing for ever.
    std::erase_if(running_, [](const RoutineHandle& h) { return !h.IsRunning(); });
    running_.push_back(tween.handle_);
    return tween;
}

Tween Tweens::Move(Node& node, Vec2 to, double seconds, Ease ease) {
    const Vec2 from = node.position;
    return Start(
        seconds, ease, [&node, from, to](float t) { node.position = Lerp(from, to, t); }, &node);
}

// Writes x alone, so it can run beside a MoveY on the same node.
Tween Tweens::MoveX(Node& node, float to, double seconds, Ease ease) {
    const float from = node.position.x;
    return Start(
        seconds, ease, [&node, from, to](float t) { node.position.x = Lerp(from, to, t); }, &node);
}

Tween Tweens::MoveY(Node& node, float to, double seconds, Ease ease) {
    const float from = node.position.y;
    return Start(
        seconds, ease, [&node, from, to](float t) { node.position.y = Lerp(from, to, t); }, &node);
}

Tween Tweens::MoveWorld(Node& node, Vec2 world, double seconds, Ease ease) {
    // The position that puts the pivot on the world point, while the parent stays where it is.
    const Vec2 from = node.position;
    const Vec2 here = node.WorldPosition();
    const Vec2 scale = node.Parent() ? node.Parent()->WorldScale() : Vec2{1, 1};
    // World distance becomes parent units: 100 to the right under a parent scale of 2 adds 50. A
    // scale of 0 counts as 1 to avoid dividing by zero.
    const Vec2 to =
        from + (world - here) / Vec2{scale.x == 0 ? 1 : scale.x, scale.y == 0 ? 1 : scale.y};
    return Move(node, to, seconds, ease);
}

Tween Tweens::Scale(Node& node, Vec2 to, double seconds, Ease ease) {
    const Vec2 from = node.scale;
    return Start(
        seconds, ease, [&node, from, to](float t) { node.scale = Lerp(from, to, t); }, &node);
}

Tween Tweens::Scale(Node& node, float to, double seconds, Ease ease) {
    return Scale(node, Vec2{to, to}, seconds, ease);
}

Tween Tweens::Fade(Node& node, float to, double seconds, Ease ease) {
    const float from = node.opacity;
    return Start(
        seconds, ease, [&node, from, to](float t) { node.opacity = Lerp(from, to, t); }, &node);
}

Tween Tweens::FadeColor(Node& node, float alpha, double seconds, Ease ease) {
    const float from = node.color.a;
    return Start(
        seconds, ease, [&node, from, alpha](float t) { node.color.a = Lerp(from, alpha, t); },
        &node);
}

Tween Tweens::Value(float from, float to, double seconds, Ease ease,
                    std::function<void(float)> apply, Node* owner) {
    return Start(
        seconds, ease, [from, to, apply = std::move(apply)](float t) { apply(Lerp(from, to, t)); },
        owner);
}

// Prunes the list before counting, which is why running_ is mutable.
size_t Tweens::RunningCount() const {
    std::erase_if(running_, [](const RoutineHandle& h) { return !h.IsRunning(); });
    return running_.size();
}

}  // namespace chess::ui
