/*
 * Checks UpdateRating and RateOneGame against a published example and against properties the
 * ratings must have: symmetry between equals, a larger gain for an upset, and a wider deviation
 * after a period without games.
 */
#include "platform/rating/glicko2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chess::rating {
namespace {

TEST(Glicko2, WorkedExampleOfThePublishedMethod) {
    const Glicko2Rating player{1500, 200, 0.06};
    const std::vector<Glicko2Game> games{
        {{1400, 30, 0.06}, 1}, {{1550, 100, 0.06}, 0}, {{1700, 300, 0.06}, 0}};
    const Glicko2Rating after = UpdateRating(player, games, 0.5);
    EXPECT_NEAR(after.rating, 1464.06, 0.01);
    EXPECT_NEAR(after.deviation, 151.52, 0.01);
    EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
}

TEST(Glicko2, EqualPlayersMoveByTheSameAmountInOppositeDirections) {
    const Glicko2Rating same{1500, 350, 0.06};
    const Glicko2Pair win = RateOneGame(same, same, 1.0, 0.75);
    const double d = win.a.rating - 1500;
    EXPECT_GT(d, 0);
    // Both players are expected to score 0.5, so results of 1 and 0 miss that by +0.5 and -0.5.
    EXPECT_NEAR(1500 - win.b.rating, d, 1e-9);
    EXPECT_DOUBLE_EQ(win.a.deviation, win.b.deviation);
    EXPECT_LT(win.a.deviation, 350);

    const Glicko2Pair draw = RateOneGame(same, same, 0.5, 0.75);
    EXPECT_NEAR(draw.a.rating, 1500, 1e-9);
    EXPECT_NEAR(draw.b.rating, 1500, 1e-9);
}

TEST(Glicko2, UpsetMovesMoreThanExpectedResult) {
    const Glicko2Rating strong{1900, 80, 0.06};
    const Glicko2Rating weak{1300, 80, 0.06};
    const double expectedGain = RateOneGame(strong, weak, 1.0, 0.75).a.rating - 1900;
    const double upsetGain = RateOneGame(weak, strong, 1.0, 0.75).a.rating - 1300;
    // The strong player is expected to score about 0.97, so a win beats that by only 0.03, against
    // 0.97 for the weak one.
    EXPECT_GT(upsetGain, 5 * expectedGain);
}

TEST(Glicko2, NoGamesOnlyWidensTheDeviation) {
    const Glicko2Rating idle = UpdateRating({1500, 200, 0.06}, {}, 0.5);
    EXPECT_DOUBLE_EQ(idle.rating, 1500);
    // The volatility is scaled first: 0.06 * 173.7178 is about 10.42, so 200 grows to about
    // 200.27.
    EXPECT_NEAR(idle.deviation, std::sqrt(200.0 * 200.0 + std::pow(0.06 * kGlicko2Scale, 2)), 1e-9);
    EXPECT_DOUBLE_EQ(idle.volatility, 0.06);
}

}  // namespace
}  // namespace chess::rating
