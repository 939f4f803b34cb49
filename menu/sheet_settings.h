#pragma once
// Where the app reads its balance tables: the export endpoint's host and the seven sheet ids,
// from the environment (CHESS_APP_SHEET_HOST, CHESS_APP_SHEET_PIECES, ...) over the defaults,
// which name the tables the local chess-backend serves.

#include <functional>
#include <string>

#include "menu/sheet_loader.h"

namespace chess {

// Answers an environment variable's value, or nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// Every CHESS_APP_SHEET_* variable and what it sets, for the program's help.
extern const char* const kSheetSettingsHelp;

// The settings with each variable that is set and not empty applied; `host` is the table host
// when CHESS_APP_SHEET_HOST is not set.
SheetLoaderSettings SheetSettingsFromEnvironment(const std::string& host,
                                                 const EnvironmentLookup& lookup);

}  // namespace chess
