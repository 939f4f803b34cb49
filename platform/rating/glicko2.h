#pragma once
// The Glicko-2 rating method as published: ratings on the familiar scale (1500 centre), one
// rating period at a time, scores 1 (win), 0.5 (draw) and 0 (loss).

#include <vector>

namespace chess::rating {

struct Glicko2Rating {
    double rating = 1500;
    double deviation = 350;
    double volatility = 0.06;
};

struct Glicko2Game {
    Glicko2Rating opponent;
    double score;  // 1, 0.5 or 0 for the rated player
};

// Scale factor between the familiar scale and the Glicko-2 scale.
inline constexpr double kGlicko2Scale = 173.7178;
// Convergence tolerance of the volatility iteration.
inline constexpr double kGlicko2Epsilon = 0.000001;

// The player's rating after one rating period holding these games. With no games only the
// deviation grows, by the volatility.
Glicko2Rating UpdateRating(const Glicko2Rating& player, const std::vector<Glicko2Game>& games,
                           double tau);

// Both players' ratings after one period holding a single game between them; scoreA is the
// first player's score.
struct Glicko2Pair {
    Glicko2Rating a;
    Glicko2Rating b;
};
Glicko2Pair RateOneGame(const Glicko2Rating& a, const Glicko2Rating& b, double scoreA, double tau);

}  // namespace chess::rating
