#include "platform/rating/glicko2.h"

#include <cmath>
#include <numbers>

namespace chess::rating {

namespace {

double G(double phi) {
    return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi));
}

double E(double mu, double muJ, double phiJ) {
    return 1.0 / (1.0 + std::exp(-G(phiJ) * (mu - muJ)));
}

// Step 5 of the method: the new volatility, by the Illinois variant of regula falsi on
// f(x) = e^x (delta^2 - phi^2 - v - e^x) / (2 (phi^2 + v + e^x)^2) - (x - a) / tau^2.
double NewVolatility(double sigma, double phi, double v, double delta, double tau) {
    const double a = std::log(sigma * sigma);
    const double phi2 = phi * phi;
    const double delta2 = delta * delta;
    auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi2 + v + ex;
        return ex * (delta2 - phi2 - v - ex) / (2.0 * d * d) - (x - a) / (tau * tau);
    };
    double A = a;
    double B;
    if (delta2 > phi2 + v) {
        B = std::log(delta2 - phi2 - v);
    } else {
        int k = 1;
        while (f(a - k * tau) < 0)
            ++k;
        B = a - k * tau;
    }
    double fA = f(A);
    double fB = f(B);
    while (std::fabs(B - A) > kGlicko2Epsilon) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        if (fC * fB <= 0) {
            A = B;
            fA = fB;
        } else {
            fA /= 2.0;
        }
        B = C;
        fB = fC;
    }
    return std::exp(A / 2.0);
}

}  // namespace

Glicko2Rating UpdateRating(const Glicko2Rating& player, const std::vector<Glicko2Game>& games,
                           double tau) {
    // Step 2: to the Glicko-2 scale.
    const double mu = (player.rating - 1500.0) / kGlicko2Scale;
    const double phi = player.deviation / kGlicko2Scale;
    const double sigma = player.volatility;
    if (games.empty()) {
        const double phiStar = std::sqrt(phi * phi + sigma * sigma);
        return {player.rating, phiStar * kGlicko2Scale, sigma};
    }
    // Steps 3 and 4: estimated variance and improvement.
    double vInverse = 0;
    double deltaSum = 0;
    for (const Glicko2Game& game : games) {
        const double muJ = (game.opponent.rating - 1500.0) / kGlicko2Scale;
        const double phiJ = game.opponent.deviation / kGlicko2Scale;
        const double g = G(phiJ);
        const double e = E(mu, muJ, phiJ);
        vInverse += g * g * e * (1.0 - e);
        deltaSum += g * (game.score - e);
    }
    const double v = 1.0 / vInverse;
    const double delta = v * deltaSum;
    // Step 5: new volatility. Step 6: pre-period deviation. Step 7: new deviation and rating.
    const double sigmaNew = NewVolatility(sigma, phi, v, delta, tau);
    const double phiStar = std::sqrt(phi * phi + sigmaNew * sigmaNew);
    const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    const double muNew = mu + phiNew * phiNew * deltaSum;
    // Step 8: back to the familiar scale.
    return {kGlicko2Scale * muNew + 1500.0, kGlicko2Scale * phiNew, sigmaNew};
}

Glicko2Pair RateOneGame(const Glicko2Rating& a, const Glicko2Rating& b, double scoreA, double tau) {
    return {UpdateRating(a, {{b, scoreA}}, tau), UpdateRating(b, {{a, 1.0 - scoreA}}, tau)};
}

}  // namespace chess::rating
