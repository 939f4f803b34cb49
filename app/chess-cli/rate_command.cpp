// chess-cli rate R1 RD1 VOL1 R2 RD2 VOL2 SCORE1 [TAU]: both players' ratings after one game
// between them, as the match server computes them before it cuts the fraction off the rating:
// one player per line, "rating deviation volatility", each in the shortest form that reads
// back to the same double. SCORE1 is the first player's score (1, 0.5 or 0); TAU the
// system constant (the game's 0.75 when not given).

#include <charconv>
#include <cmath>
#include <string>

#include "app/chess-cli/commands.h"
#include "platform/rating/glicko2.h"

namespace chess::cli {

namespace {

constexpr double kGameTau = 0.75;

std::optional<double> ParseDouble(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Shortest(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("nan");
}

std::string Line(const rating::Glicko2Rating& r) {
    return Shortest(r.rating) + " " + Shortest(r.deviation) + " " + Shortest(r.volatility);
}

}  // namespace

int RunRate(const Context& context) {
    const size_t count = context.arguments.size();
    if (count != 7 && count != 8)
        return *CheckArgumentCount(context, *FindCommand("rate"), 7);
    double v[8] = {0, 0, 0, 0, 0, 0, 0, kGameTau};
    for (size_t i = 0; i < count; ++i) {
        const auto value = ParseDouble(context.arguments[i]);
        if (!value)
            return Fail("rate: " + context.arguments[i] + " is not a number");
        v[i] = *value;
    }
    if (v[1] <= 0 || v[4] <= 0)
        return Fail("rate: a rating deviation must be above 0");
    if (v[2] <= 0 || v[5] <= 0)
        return Fail("rate: a volatility must be above 0");
    if (v[6] != 1 && v[6] != 0.5 && v[6] != 0)
        return Fail("rate: SCORE1 is 1, 0.5 or 0");
    if (v[7] <= 0)
        return Fail("rate: TAU must be above 0");
    const rating::Glicko2Pair pair =
        rating::RateOneGame({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], v[7]);
    PrintLine(Line(pair.a));
    PrintLine(Line(pair.b));
    return 0;
}

}  // namespace chess::cli
