/*
 * Builds the match server's settings in layers through one option table. SettingsTable ties every
 * entry to a field of a MatchSettings, so reading a file or the environment writes straight into
 * that object and nothing is copied out afterwards. LoadMatchSettings starts from the defaults,
 * lets the file overwrite them and then the environment, and stops at the first source that
 * reports an error.
 */
#include "match/match_settings.h"

#include "platform/backend/defaults.h"
#include "platform/options/option_table.h"

namespace chess {

namespace {

// Every setting, bound to `s`.
options::OptionTable SettingsTable(MatchSettings& s) {
    using options::Number;
    // The entries keep references into `s` (the Choice callback captures it too), so `s` must stay
    // in place for as long as the table is read.
    options::OptionTable table;
    table.Add(
        {Number("main-time", "SECONDS", "seconds of every move", s.mainTime, 1, 86400),
         Number("reserve-time", "SECONDS", "each side's reserve at the start", s.reserveTime, 1,
                86400),
         Number("announce-seconds", "SECONDS", "seconds a new connection may stay silent",
                s.announceSeconds, 1, 86400),
         Number("reconnect-seconds", "SECONDS",
                "seconds a lost player's seat is kept (0: that side loses at once)",
                s.reconnectSeconds, 0, 86400),
         options::Choice(
             "ai-thinking-pause", "1: the AI pauses before its moves like a person", {"0", "1"},
             [&s](size_t i) { s.aiThinkingPause = i == 1; }, s.aiThinkingPause ? "1" : "0"),
         options::Text("backend-url", "URL", "chess-backend", s.backendUrl),
         options::Text("title-id", "ID", "the game's title id", s.titleId),
         // Under Agones: the SDK sidecar's local HTTP interface (empty: not under Agones).
         options::CheckedText(
             "agones-sdk-url", "URL", "the Agones SDK sidecar (http://...)", s.agonesSdkUrl,
             [](const std::string& url) { return url.empty() || url.starts_with("http://"); })});
    options::Option key = options::Text(
        "secret-key", "KEY", "developer secret key of the server-side writes", s.secretKey);
    // Set before the move below, since the option belongs to the table afterwards.
    key.secret = true;
    table.Add(std::move(key));
    // With this prefix "main-time" is looked up as CHESS_MATCH_MAIN_TIME.
    table.SetEnvironmentPrefix("CHESS_MATCH_");
    return table;
}

}  // namespace

// Fills in just the three backend texts; the clock values, the AI pause and the empty agonesSdkUrl
// come from the initialisers in the struct.
MatchSettings MatchSettings::Defaults() {
    MatchSettings s;
    s.backendUrl = backend_defaults::kUrl;
    s.titleId = backend_defaults::kTitleId;
    s.secretKey = backend_defaults::kDeveloperSecretKey;
    return s;
}

MatchSettingsLoad LoadMatchSettings(const std::string& path,
                                    const std::map<std::string, std::string>& environment) {
    MatchSettingsLoad load{MatchSettings::Defaults(), ""};
    // Bound to the settings inside the result, so `load` has to exist first and is filled in
    // place, even though the table itself is const.
    const options::OptionTable table = SettingsTable(load.settings);
    if (!path.empty())
        load.error = table.ReadFile(path);
    // After a file error the environment is not read, so the caller must look at `error` before it
    // uses the settings.
    if (load.error.empty())
        load.error = table.ReadEnvironment(environment);
    return load;
}

}  // namespace chess
