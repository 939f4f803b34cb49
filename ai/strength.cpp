/*
 * Turns a rating into a search depth: the rating picks a band of two neighbouring depths, then its
 * place in that band and the position's value set the odds of the deeper one.
 */
#include "ai/strength.h"

#include <algorithm>
#include <cmath>

namespace chess {

DepthBand DepthBandForRate(int aiRate) {
    if (aiRate < 500)
        return {0, 1};
    if (aiRate < 1000)
        return {1, 2};
    if (aiRate < 1500)
        return {2, 3};
    return {3, 4};
}

int DrawAIRate(bool isTutorial, int playerRate, Random& random) {
    if (isTutorial)
        return kTutorialAIRate;
    return playerRate + random.Range(-kAIRateSpread, kAIRateSpread + 1);
}

int CapAIRate(int rate, int rateLimit) {
    return std::max(std::min(rate, rateLimit), 0);
}

double DeeperSearchChance(int aiRate, int positionValue, int queenValue) {
    float x = 0.5f - static_cast<float>(positionValue) / static_cast<float>(queenValue);
    // A Queen worth 0 leaves an even position undecided: half way.
    if (std::isnan(x))
        x = 0.5f;
    x = std::clamp(x, 0.0f, 1.0f);
    // At rate 750 the share is 0.5, so an even position (x = 0.5) gets the deeper search with
    // chance 0.25. The rate must not be negative, since the remainder would be too.
    const float bandShare = static_cast<float>(aiRate % kRateBandWidth) / kRateBandWidth;
    return (1.0f - bandShare) * x;
}

int ChooseDepth(int aiRate, int rateLimit, DepthBand band, int positionValue, int queenValue,
                Random& random) {
    if (aiRate >= rateLimit)
        return band.maxDepth;
    const double p = DeeperSearchChance(aiRate, positionValue, queenValue);
    const double r = random.Uniform01();
    return r > p ? band.minDepth : band.maxDepth;
}

}  // namespace chess
