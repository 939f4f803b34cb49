#pragma once
// The easing curves of the tweens: each maps the share of the duration gone (0..1) to the share
// of the way done. Back curves overshoot (below 0 at the start, above 1 at the end).

#include <optional>
#include <string_view>

namespace chess::ui {

enum class Ease { Linear, InOutQuad, InQuart, OutQuart, InBack, OutBack };

float Evaluate(Ease ease, float t);

std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace chess::ui
