#pragma once
// Where the game's asset files live: the CHESS_ASSETS_DIR environment variable when set,
// otherwise PREFIX/share/chess-variant/assets beside an installed program (PREFIX/bin), and
// otherwise the assets/ folder of the source tree the programs were built from.

#include <filesystem>

namespace chess {

std::filesystem::path AssetsDirectory();

}  // namespace chess
