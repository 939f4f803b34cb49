#pragma once
// The match server's settings: the clock values, how long a new connection may stay silent,
// how long a lost player's seat is kept,
// where chess-backend is and the developer secret key of its server-side writes. Each has a
// default that runs everything on one machine; a settings file ("name = value" lines, "#"
// comments) overrides the defaults, and environment variables (CHESS_MATCH_ and the name in
// upper case with "_" for "-") override the file. The secret key is never logged or printed.

#include <map>
#include <string>

namespace chess {

struct MatchSettings {
    int mainTime = 10;     // seconds of every move before the reserve is spent
    int reserveTime = 60;  // each side's reserve at the start of a match
    // A connection that has not announced its player this long after it was accepted is
    // dropped.
    int announceSeconds = 5;
    // The AI whose side the server plays thinks like a person (a pause of a few seconds
    // before each move); 0 for load tests, where it answers as soon as it has searched.
    bool aiThinkingPause = true;
    // The seat of a player whose connection is lost is kept this long for its return, its clock
    // running; 0 makes that side lose at once.
    int reconnectSeconds = 20;
    std::string backendUrl;
    std::string titleId;
    std::string secretKey;
    // Under Agones on Kubernetes, the SDK sidecar's local HTTP interface
    // (http://localhost:9358): the server reports ready, healthy and shutting down there
    // instead of to an agent. Empty: not under Agones.
    std::string agonesSdkUrl;

    // The defaults above with the shared one-machine backend defaults.
    static MatchSettings Defaults();
};

struct MatchSettingsLoad {
    MatchSettings settings;
    std::string error;  // empty when everything parsed
};

// Reads the defaults, the settings file at `path` (none when empty; a missing file is an
// error) and the environment.
MatchSettingsLoad LoadMatchSettings(const std::string& path,
                                    const std::map<std::string, std::string>& environment);

}  // namespace chess
