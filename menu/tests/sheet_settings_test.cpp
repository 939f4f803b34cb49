// The app's table host and sheet ids from the environment: each variable that is set replaces
// its default, an empty one does not, and the host defaults to the backend's.
#include "menu/sheet_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace chess {
namespace {

TEST(SheetSettings, EachSetVariableReplacesItsDefault) {
    const std::map<std::string, std::string> environment = {
        {"CHESS_APP_SHEET_HOST", "http://tables.example:8080"},
        {"CHESS_APP_SHEET_PIECES", "1AbCpieces"},
        {"CHESS_APP_SHEET_AFFILIATE_CODES", "1AbCcodes"},
        {"CHESS_APP_SHEET_RARENESS", ""},  // empty: the default stays
    };
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
    const SheetLoaderSettings defaults;
    const SheetLoaderSettings set = SheetSettingsFromEnvironment("http://127.0.0.1:7480", lookup);
    EXPECT_EQ(set.host, "http://tables.example:8080");
    EXPECT_EQ(set.piecesBalanceSheetID, "1AbCpieces");
    EXPECT_EQ(set.affiliateCodesSheetID, "1AbCcodes");
    EXPECT_EQ(set.rarenessBalanceSheetID, defaults.rarenessBalanceSheetID);
    EXPECT_EQ(set.AINamesSheetID, defaults.AINamesSheetID);
    EXPECT_EQ(set.parametersBeforeBackendLoaderSheetID,
              defaults.parametersBeforeBackendLoaderSheetID);

    const SheetLoaderSettings none =
        SheetSettingsFromEnvironment("http://127.0.0.1:7480", [](const char*) { return nullptr; });
    EXPECT_EQ(none.host, "http://127.0.0.1:7480");
    EXPECT_EQ(none.otherParametersSheetID, defaults.otherParametersSheetID);
    EXPECT_EQ(none.parametersAfterBackendLoaderSheetID,
              defaults.parametersAfterBackendLoaderSheetID);
}

}  // namespace
}  // namespace chess
