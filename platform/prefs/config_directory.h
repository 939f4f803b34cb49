#pragma once
// Where the game keeps its files on this device: $XDG_CONFIG_HOME/chess-variant when that
// variable holds an absolute path, otherwise ~/.config/chess-variant (the home folder from
// $HOME, else from the password database). The folder is not created here.
//
// Usage:
//   Preferences prefs(ConfigDirectory() / kPreferencesFileName);

#include <filesystem>

namespace chess {

inline constexpr const char* kPreferencesFileName = "preferences.json";

std::filesystem::path ConfigDirectory();

}  // namespace chess
