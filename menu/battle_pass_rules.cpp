/*
 * Pure functions of their arguments that keep no state; level numbers are not range checked, so
 * callers stay within 0 to 20.
 */
#include "menu/battle_pass_rules.h"

namespace chess {

// Neighbouring formulas meet at the joins: level 5 gives 10, 6 gives 20, 15 gives 110, 16 gives
// 130.
int BattlePassMark(int level) {
    if (level <= 5)
        return 2 * level;
    if (level <= 15)
        return 10 * (level - 4);
    return 20 * level - 190;
}

GainID FreeGainOf(int level) {
    return static_cast<GainID>(level);
}

GainID PayGainOf(int level) {
    return static_cast<GainID>(kPayGainOffset + level);
}

// For example, 60 points give 0.25 + 50 / 100 * 0.5 = 0.5. The caller clamps the result for
// drawing.
float ProgressScaleFill(int points) {
    const float p = static_cast<float>(points);
    if (points < 10)
        return p / 10 * 0.25f;
    if (points < 110)
        return 0.25f + (p - 10) / 100 * 0.5f;
    return 0.75f + (p - 110) / 100 * 0.25f;
}

GainState GainStateOf(GainID id, const GameData& data) {
    const Gain* gain = data.gains.gains.get(id);
    if (!gain || data.progressData.battlePassPoints < gain->progressNeed)
        return GainState::Pending;
    // A stored Neither counts as not taken, which is how a restarted track frees its gains.
    const PieceType* taken = data.battlePassGainsIsGotten.battlePassGainsIsGotten.get(id);
    return taken && *taken != PieceType::Neither ? GainState::Taken : GainState::Available;
}

}  // namespace chess
