#pragma once
// How strong the AI plays: its rating for the match, derived from the player's, and the search
// depth of each move, drawn from the rating band and the material balance.

#include "data/enums.h"
#include "platform/random/random.h"

namespace chess {

// The AI's rating in tutorial games (the player has not passed the tutorial yet).
inline constexpr int kTutorialAIRate = 400;
// The rating is the player's plus a uniform draw from -kAIRateSpread to kAIRateSpread.
inline constexpr int kAIRateSpread = 50;
// Width of a rating band; the chance of the deeper search falls across each band.
inline constexpr int kRateBandWidth = 500;

// The two search depths of a rating band.
struct DepthBand {
    int minDepth = 0;
    int maxDepth = 1;
};

DepthBand DepthBandForRate(int aiRate);

// The rating before the cap: 400 in the tutorial, else the player's rating +-50 at random.
int DrawAIRate(bool isTutorial, int playerRate, Random& random);
// Capped at the match's limit, then raised to at least 0.
int CapAIRate(int rate, int rateLimit);

// The depth of the next search. `positionValue` is the evaluation from the AI's side (the side
// to move), `queenValue` the value of a Queen.
int ChooseDepth(int aiRate, int rateLimit, DepthBand band, int positionValue, int queenValue,
                Random& random);

// The chance of the deeper search when the rating is below the limit (step 4 of the choice).
double DeeperSearchChance(int aiRate, int positionValue, int queenValue);

}  // namespace chess
