#pragma once
// The rewards track's arithmetic, apart from any screen: the 21 levels and their marks, the
// gains of a level, the fill of the progress scale for a number of points, and the state a
// gain block shows.

#include "data/game_data.h"

namespace chess {

inline constexpr int kBattlePassLevels = 21;
// A level's second gain has the free gain's value plus this.
inline constexpr int kPayGainOffset = 100;

// The number in the names of level `level`'s gains (0 ... 20): 0, 2, ... 10, then 20 ... 110
// in steps of 10, then 130 ... 210 in steps of 20.
int BattlePassMark(int level);

GainID FreeGainOf(int level);
GainID PayGainOf(int level);

// The progress scale's fill for `points`: the first quarter covers 0 ... 10 points, the middle
// half 10 ... 110 and the last quarter 110 ... 210; above 210 it exceeds 1.
float ProgressScaleFill(int points);

enum class GainState { Pending, Taken, Available };

// Pending below the gain's need, else taken when a kind is stored for it, else available. A
// gain the records do not know is pending.
GainState GainStateOf(GainID id, const GameData& data);

}  // namespace chess
