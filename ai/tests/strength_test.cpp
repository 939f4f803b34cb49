/*
 * Checks how a rating becomes a search depth. A rate is drawn near the player's, capped, mapped to
 * a band of two neighbouring depths, and the position's value then sways the choice between them.
 * Random draws use fixed seeds, so the statistical checks give the same result on each run.
 */
#include "ai/strength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace chess {
namespace {

// The cases sit on both sides of the edges at 500, 1000 and 1500; above the last edge the band
// stays at 3 to 4.
TEST(Strength, DepthBands) {
    const struct {
        int rate, minDepth, maxDepth;
    } cases[] = {{0, 0, 1},    {400, 0, 1},  {499, 0, 1},  {500, 1, 2}, {999, 1, 2},
                 {1000, 2, 3}, {1499, 2, 3}, {1500, 3, 4}, {2800, 3, 4}};
    for (const auto& c : cases) {
        const DepthBand band = DepthBandForRate(c.rate);
        EXPECT_EQ(band.minDepth, c.minDepth) << c.rate;
        EXPECT_EQ(band.maxDepth, c.maxDepth) << c.rate;
    }
}

TEST(Strength, TutorialRateIs400AndOthersSpreadBy50) {
    Random random(4);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(DrawAIRate(true, 1800, random), 400);
    // The starting extremes lie outside the possible rates, so the first draw replaces both.
    int lowest = 10000, highest = -10000;
    for (int i = 0; i < 3000; ++i) {
        const int rate = DrawAIRate(false, 1200, random);
        lowest = std::min(lowest, rate);
        highest = std::max(highest, rate);
    }
    EXPECT_EQ(lowest, 1150);
    EXPECT_EQ(highest, 1250);
}

TEST(Strength, RatingCap) {
    EXPECT_EQ(CapAIRate(1470, 1450), 1450);
    EXPECT_EQ(CapAIRate(1570, 1450), 1450);
    EXPECT_EQ(CapAIRate(1400, 1450), 1400);
    EXPECT_EQ(CapAIRate(-30, 1450), 0);
    EXPECT_EQ(CapAIRate(300, -5), 0);  // the floor wins over a negative limit
}

TEST(Strength, RatedAtTheCapAlwaysSearchesDeeper) {
    // A player rated 1520 under a limit of 1450 meets 1450, at the limit: always depth 3.
    Random random(9);
    for (int i = 0; i < 200; ++i) {
        // Draws around 1520 run from 1470 to 1570, all above the limit, so the cap always gives
        // 1450. The lead of 500 passed below would by itself favour the shallower depth 2, which
        // shows that being at the limit decides.
        const int rate = CapAIRate(DrawAIRate(false, 1520, random), 1450);
        ASSERT_EQ(rate, 1450);
        ASSERT_EQ(ChooseDepth(rate, 1450, DepthBandForRate(rate), 500, 90, random), 3);
    }
}

TEST(Strength, DeeperSearchChance) {
    // The expected values fit a product of two factors: 0.5 - value / queen, clamped to 0 and 1,
    // and the share of the 500-point band still ahead. For 1250 and -45 that is 1 * 0.5; for 700
    // with a Queen worth 0 it is 0.5 * 0.6 = 0.3.
    const struct {
        int rate, value, queen;
        double chance;
    } cases[] = {
        {1000, -45, 90, 1.0},   // behind by half a queen, start of the band
        {1000, -900, 90, 1.0},  // clamped
        {1000, 45, 90, 0.0},    // ahead by half a queen
        {1000, 0, 90, 0.5},     {1250, 0, 90, 0.25}, {1250, -45, 90, 0.5},
        {1499, -45, 90, 0.002}, {400, -45, 90, 0.2}, {700, 0, 0, 0.3},  // a Queen worth 0: even
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DeeperSearchChance(c.rate, c.value, c.queen), c.chance, 1e-6)
            << c.rate << " " << c.value;
}

TEST(Strength, ChosenDepthFollowsTheChance) {
    const struct {
        int rate, value;
        double expectedDeep;
    } cases[] = {{1000, -45, 1.0}, {1499, -45, 0.002}, {1250, 0, 0.25}, {1000, 0, 0.5}};
    for (const auto& c : cases) {
        Random random(17);
        const DepthBand band = DepthBandForRate(c.rate);
        int deep = 0;
        const int draws = 4000;
        for (int i = 0; i < draws; ++i) {
            // The limit of 3000 lies above every rate in the table, so the rule for a capped rate
            // stays out of play.
            const int depth = ChooseDepth(c.rate, 3000, band, c.value, 90, random);
            ASSERT_TRUE(depth == band.minDepth || depth == band.maxDepth);
            deep += depth == band.maxDepth;
        }
        // Four standard deviations of a binomial count, at least a handful.
        const double sd = std::sqrt(draws * c.expectedDeep * (1 - c.expectedDeep));
        // For a chance of 0.25 the expected count is 1000 and the deviation about 27.4, so about
        // 112 either way is allowed. A chance of 1 has no deviation, and only the 3 remains.
        EXPECT_NEAR(deep, draws * c.expectedDeep, 4 * sd + 3) << c.rate << " " << c.value;
    }
}

}  // namespace
}  // namespace chess
