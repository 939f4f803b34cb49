// The match server's settings: defaults, the file, the environment over the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "match/match_settings.h"

namespace chess {
namespace {

// The temporary stream is closed at the end of its statement, so the text is on disk before the
// path is returned. A second call with the same name replaces the file.
std::string WriteFile(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

TEST(MatchSettings, DefaultsRunOnOneMachine) {
    // An empty path means that no file is read, which is not an error.
    const MatchSettingsLoad load = LoadMatchSettings("", {});
    EXPECT_TRUE(load.error.empty());
    EXPECT_EQ(load.settings.mainTime, 10);
    EXPECT_EQ(load.settings.reserveTime, 60);
    EXPECT_EQ(load.settings.announceSeconds, 5);
    EXPECT_EQ(load.settings.reconnectSeconds, 20);
    EXPECT_TRUE(load.settings.aiThinkingPause);
    EXPECT_EQ(load.settings.secretKey.size(), 50u);
    EXPECT_FALSE(load.settings.backendUrl.empty());
}

TEST(MatchSettings, TheEnvironmentOverridesTheFile) {
    const std::string path = WriteFile("match-settings-test.conf",
                                       "# clocks\nmain-time = 3\nreserve-time=4\n"
                                       "secret-key = FILEKEY\n");
    // A variable is the setting's name in capitals, with underscores and the CHESS_MATCH_ prefix.
    // The file alone sets main-time, so 3 stays; reserve-time is 4 in the file and 5 in the
    // environment, so 5 wins.
    const MatchSettingsLoad load =
        LoadMatchSettings(path, {{"CHESS_MATCH_RESERVE_TIME", "5"},
                                 {"CHESS_MATCH_SECRET_KEY", "ENVKEY"},
                                 {"CHESS_MATCH_ANNOUNCE_SECONDS", "2"},
                                 {"CHESS_MATCH_RECONNECT_SECONDS", "0"},
                                 {"CHESS_MATCH_AI_THINKING_PAUSE", "0"},
                                 {"CHESS_MATCH_AGONES_SDK_URL", "http://localhost:9358"}});
    EXPECT_TRUE(load.error.empty()) << load.error;
    EXPECT_EQ(load.settings.mainTime, 3);
    EXPECT_EQ(load.settings.reserveTime, 5);
    EXPECT_EQ(load.settings.secretKey, "ENVKEY");
    EXPECT_EQ(load.settings.announceSeconds, 2);
    EXPECT_EQ(load.settings.reconnectSeconds, 0) << "0: a lost player's side loses at once";
    EXPECT_FALSE(load.settings.aiThinkingPause);
    EXPECT_EQ(load.settings.agonesSdkUrl, "http://localhost:9358");
}

// A message gives the place and the setting's name but not the value, since the value could be a
// key typed under a wrong name.
TEST(MatchSettings, BadValuesAreNamedButSecretsAreNotEchoed) {
    struct Case {
        std::string text;
        std::string error;
    };
    for (const Case& c :
         {Case{"main-time = 0\n", ":1: bad value for main-time"},
          Case{"announce-seconds = -1\n", ":1: bad value for announce-seconds"},
          Case{"reconnect-seconds = -1\n", ":1: bad value for reconnect-seconds"},
          Case{"x\n", ":1: expected name = value"},
          Case{"agones-sdk-url = file:///sdk\n", ":1: bad value for agones-sdk-url"},
          Case{"\nsecret = ABC\n", ":2: unknown setting secret"}}) {
        const std::string path = WriteFile("match-settings-bad.conf", c.text);
        EXPECT_EQ(LoadMatchSettings(path, {}).error, path + c.error);
    }
    // A value from the environment has no line, so the variable's name takes the place of path and
    // line.
    EXPECT_EQ(LoadMatchSettings("", {{"CHESS_MATCH_MAIN_TIME", "ten"}}).error,
              "CHESS_MATCH_MAIN_TIME: bad value for main-time");
    // A path that was given must be readable; only the empty path goes without a file.
    EXPECT_FALSE(LoadMatchSettings("/nonexistent/match.conf", {}).error.empty());
}

}  // namespace
}  // namespace chess
