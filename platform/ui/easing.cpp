/*
 * Turns elapsed time into eased progress with one closed formula per curve, and converts curves to
 * and from their text names through a single table.
 */
#include "platform/ui/easing.h"

#include <algorithm>
#include <array>
#include <utility>

namespace chess::ui {

namespace {
// The usual overshoot of the back curves (about 10%).
constexpr float kBackOvershoot = 1.70158f;

constexpr std::array<std::pair<Ease, std::string_view>, 6> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
}};
}  // namespace

float Evaluate(Ease ease, float t) {
    // Early or late times are held at the ends, since the powers below would run far off outside
    // 0..1.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InBack:
            // The bracket is negative while t is under about 0.63, hence the dip: t = 0.5 gives
            // 0.25 * (1.351 - 1.702), about -0.088.
            return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + u * u * ((kBackOvershoot + 1) * u + kBackOvershoot);
        }
    }
    return t;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [e, name] : kNames)
        if (e == ease)
            return name;
    // A value missing from the table gives an empty name.
    return {};
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [e, n] : kNames)
        if (n == name)
            return e;
    return std::nullopt;
}

}  // namespace chess::ui
