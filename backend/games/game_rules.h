#pragma once
// The game's content and balance as the app plays with them: the assets, the default balance
// tables, and over them the tables this backend serves now (piece values, rating cap, the
// new-player record), read at each call so an uploaded table counts from the next game on.

#include <memory>
#include <optional>
#include <string>

#include "data/game_data.h"

namespace chess::backend {

// Nothing, and `error` says why, when the assets or the default tables cannot be read.
std::unique_ptr<GameData> LoadGameRules(const std::string& balanceDir, std::string& error);

}  // namespace chess::backend
