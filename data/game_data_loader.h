#pragma once
// Fills GameData with the game's asset content (assets/data/*.json): the piece kinds, board
// formats, tutorial stages, rewards-track gains, the new-player records, the fixed squads and
// the start state of the run. Every file is checked on its own and against the others; the
// first problem found is answered as one message "FILE: FIELD: what is wrong" and leaves
// GameData as it was.

#include <filesystem>
#include <optional>
#include <string>

#include "data/game_data.h"

namespace chess {

// nullopt when everything loaded; otherwise the message, and `data` is unchanged.
std::optional<std::string> LoadGameData(const std::filesystem::path& assetsDir, GameData& data);

// For the programs: loads the assets of AssetsDirectory() and applies the default balance
// tables; on any problem prints the message to standard error and exits with status 2.
void LoadGameDataOrExit(GameData& data);

}  // namespace chess
