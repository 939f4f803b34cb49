#pragma once
// chess-backend's settings. Each has a default that runs everything on one machine; a settings
// file ("name = value" lines, "#" comments) overrides the defaults, environment variables
// (CHESS_BACKEND_ and the name in upper case with "_" for "-") override the file, and command
// line options (--name VALUE) override everything.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/accounts/mailer.h"

namespace chess::backend {

struct Settings {
    std::string listen;
    std::string db;
    std::string titleId;
    std::string secretKey;
    bool allowBuiltInSecretKey = false;  // beyond loopback too (a deployment sets its own key)
    std::string publicUrl;  // where the reset page is reached; empty: http:// and `listen`
    int sessionHours = 24;
    int resetMinutes = 30;
    int threads = 0;  // 0: chosen from the number of cores
    int dbPool = 0;   // 0: chosen from the number of cores
    int keepAliveRequests = 100000;
    int keepAliveSeconds = 5;
    int listenBacklog = 4096;
    int readTimeoutSeconds = 10;   // one read waits at most this for the next bytes
    int writeTimeoutSeconds = 10;  // one write waits at most this for room
    int requestSeconds = 10;       // a request's head and body arrive within this
    int connectionsPerAddress = 256;
    int workersPerAddress = 0;  // 0: half the threads
    int maxBodyBytes = 256 * 1024;
    int signInsPerMinute = 120;  // sign-in, register and recovery requests per address
    int failedSignInsPerAccount = 10;
    int failedSignInsPerAddress = 50;
    int failedSignInWindowMinutes = 15;
    int newPlayerRateMax = 1500;
    SmtpSettings smtp;
    bool logRequests = false;
    // Queue, lobbies, match servers and balance tables (backend/API.md).
    std::string matchmakingQueue = "DefaultQueue";
    std::string matchmakingBuild = "default";
    int matchRateBand = 100;       // rating difference accepted at once
    int matchRateBandGrowth = 10;  // added per second the older ticket has waited
    int matchRateBandMax = 1000;
    int matchMaxLatency = 250;  // milliseconds, in a region both tickets name
    int matchmakingIntervalMs = 500;
    int matchmakingThreads = 8;  // pairs whose match servers start at once
    int lobbyLifetimeSeconds = 1800;
    std::string matchServerBuilds;  // "BUILD=PROGRAM,..."; default: chess-match-server beside us
    std::string matchServerAddress = "127.0.0.1";
    std::string matchServerPorts = "7800-7999";
    std::string matchServerRegion = "EastUs";
    int matchServerMax = 128;
    int matchServerReadySeconds = 20;
    int matchServerPool = 2;
    int matchServersPerAccount = 2;
    int matchServerUnjoinedSeconds = 180;
    int housekeepingMinutes = 10;
    int housekeepingKeepDays = 7;
    // Where match servers come from: "local" (processes this backend starts) or "agones" (a
    // fleet on Kubernetes, through its allocation service).
    std::string allocator = "local";
    std::string agonesAllocatorUrl;  // https://HOST:PORT of the allocation service
    std::string agonesNamespace = "default";
    std::string agonesFleets = "default=chess-match-server";  // BUILD=FLEET,...
    std::string agonesPortName = "game";
    std::string agonesClientCert;  // files of the allocation service's mutual TLS
    std::string agonesClientKey;
    std::string agonesCaCert;
    std::string agentUrl;     // where servers report ready; empty: http:// and the bound listen
    std::string balanceDir;   // default: DATA_DIR/balance
    std::string adminKey;     // uploads of balance tables; empty: uploads are off
    std::string operatorKey;  // GET /metrics from beyond loopback; empty: loopback only
    // Limits per account (backend/API.md).
    int recoveryMailsPerAccountHour = 3;
    int failedSignInDelayMs = 1000;  // the wait of a password check on an account under attack
    int statisticsPerPlayer = 16;
    int eventsPerPlayerHour = 600;

    // The defaults above with the data directory's database and the shared defaults.
    static Settings Defaults();
    int Threads() const;
    int DbPool() const;
    int WorkersPerAddress() const;
    std::string ResetPageUrl() const;
    // Why the backend must not listen as set (beyond loopback with the built-in developer
    // secret key, which anyone can read, unless allowed explicitly); empty when it may.
    std::string ListenRefusal() const;
};

// Whether a listen address ("HOST:PORT") is reachable from this machine only.
bool IsLoopbackListen(const std::string& listen);

struct SettingsLoad {
    Settings settings;
    bool help = false;
    std::string error;  // empty when everything parsed
};

// Reads defaults, the settings file (--settings PATH, CHESS_BACKEND_SETTINGS, or
// backend.conf in the data directory when it exists), the environment and the arguments.
SettingsLoad LoadSettings(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& environment);

// Every setting with its environment variable, its default and what it does.
std::string SettingsHelp();

// $XDG_DATA_HOME/chess-variant, or ~/.local/share/chess-variant.
std::string DataDirectory(const std::map<std::string, std::string>& environment);

}  // namespace chess::backend
