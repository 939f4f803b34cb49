/*
 * Lays environment variables over the table loader's default settings. One table pairs each
 * variable's name with the member it sets and a single loop walks it, so a further string setting
 * needs only a new row and its mention in the help text.
 */
#include "menu/sheet_settings.h"

namespace chess {

namespace {

// The member pointer takes std::string fields only, so the int appVersion cannot be listed here;
// storeLink has no row and keeps its default.
struct SheetVariable {
    const char* name;
    std::string SheetLoaderSettings::*field;
};

constexpr SheetVariable kSheetVariables[] = {
    {"CHESS_APP_SHEET_HOST", &SheetLoaderSettings::host},
    {"CHESS_APP_SHEET_AI_NAMES", &SheetLoaderSettings::AINamesSheetID},
    {"CHESS_APP_SHEET_PIECES", &SheetLoaderSettings::piecesBalanceSheetID},
    {"CHESS_APP_SHEET_RARENESS", &SheetLoaderSettings::rarenessBalanceSheetID},
    {"CHESS_APP_SHEET_OTHER_PARAMETERS", &SheetLoaderSettings::otherParametersSheetID},
    {"CHESS_APP_SHEET_BEFORE_BACKEND", &SheetLoaderSettings::parametersBeforeBackendLoaderSheetID},
    {"CHESS_APP_SHEET_AFTER_BACKEND", &SheetLoaderSettings::parametersAfterBackendLoaderSheetID},
    {"CHESS_APP_SHEET_AFFILIATE_CODES", &SheetLoaderSettings::affiliateCodesSheetID},
};

}  // namespace

const char* const kSheetSettingsHelp =
    "The balance tables: CHESS_APP_SHEET_HOST (default: the backend) and the sheet ids\n"
    "CHESS_APP_SHEET_AI_NAMES, _PIECES, _RARENESS, _OTHER_PARAMETERS, _BEFORE_BACKEND,\n"
    "_AFTER_BACKEND and _AFFILIATE_CODES (default: the local backend's table names).\n";

SheetLoaderSettings SheetSettingsFromEnvironment(const std::string& host,
                                                 const EnvironmentLookup& lookup) {
    SheetLoaderSettings settings;
    // Set before the loop, so that CHESS_APP_SHEET_HOST can still replace it.
    settings.host = host;
    for (const SheetVariable& variable : kSheetVariables) {
        // An empty value counts as unset and leaves the default standing.
        if (const char* value = lookup(variable.name); value != nullptr && *value != '\0')
            settings.*variable.field = value;
    }
    return settings;
}

}  // namespace chess
