#include "backend/api/settings.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/backend/defaults.h"

namespace chess::backend {

namespace {

struct Option {
    const char* name;
    const char* help;
    bool secret;  // its value is never shown
    std::function<bool(Settings&, const std::string&)> set;
    std::function<std::string(const Settings&)> get;
};

bool ParseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

Option Text(const char* name, const char* help, std::string Settings::*field, bool secret = false) {
    return {name, help, secret,
            [field](Settings& s, const std::string& v) {
                s.*field = v;
                return true;
            },
            [field](const Settings& s) { return s.*field; }};
}

Option Smtp(const char* name, const char* help, std::string SmtpSettings::*field,
            bool secret = false) {
    return {name, help, secret,
            [field](Settings& s, const std::string& v) {
                s.smtp.*field = v;
                return true;
            },
            [field](const Settings& s) { return s.smtp.*field; }};
}

Option Flag(const char* name, const char* help, bool Settings::*field) {
    return {name, help, false,
            [field](Settings& s, const std::string& v) {
                if (v != "true" && v != "false")
                    return false;
                s.*field = v == "true";
                return true;
            },
            [field](const Settings& s) { return std::string(s.*field ? "true" : "false"); }};
}

Option Number(const char* name, const char* help, int Settings::*field, int low, int high) {
    return {name, help, false,
            [field, low, high](Settings& s, const std::string& v) {
                return ParseInt(v, low, high, s.*field);
            },
            [field](const Settings& s) { return std::to_string(s.*field); }};
}

const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        Text("listen", "address and port to serve HTTP on (port 0: any free port)",
             &Settings::listen),
        Text("db", "the store: sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE", &Settings::db),
        Text("title-id", "the game's title id; every sign-in must carry it", &Settings::titleId),
        Text("secret-key", "developer secret key of the server-side writes", &Settings::secretKey,
             true),
        Flag("allow-built-in-secret-key",
             "listen beyond loopback even with the built-in secret key (true or false)",
             &Settings::allowBuiltInSecretKey),
        Text("public-url", "base URL of this backend in recovery mails (default: from listen)",
             &Settings::publicUrl),
        Number("session-hours", "hours a session token stays valid", &Settings::sessionHours, 1,
               24 * 90),
        Number("reset-minutes", "minutes a password-reset link stays valid",
               &Settings::resetMinutes, 1, 24 * 60),
        Number("threads", "HTTP worker threads serving requests (0: auto)", &Settings::threads, 0,
               4096),
        Number("db-pool", "database connections (0: auto)", &Settings::dbPool, 0, 1024),
        Number("keep-alive-requests", "requests served on one keep-alive connection",
               &Settings::keepAliveRequests, 1, 100000000),
        Number("keep-alive-seconds", "idle seconds before a keep-alive connection is closed",
               &Settings::keepAliveSeconds, 1, 3600),
        Number("listen-backlog", "connections the kernel queues before they are accepted",
               &Settings::listenBacklog, 16, 65535),
        Number("read-timeout-seconds", "seconds one read of a request waits for its next bytes",
               &Settings::readTimeoutSeconds, 1, 3600),
        Number("write-timeout-seconds", "seconds one write of an answer waits for room",
               &Settings::writeTimeoutSeconds, 1, 3600),
        Number("request-seconds", "seconds a request's head and body have to arrive",
               &Settings::requestSeconds, 1, 3600),
        Number("connections-per-address", "connections one address may keep open",
               &Settings::connectionsPerAddress, 1, 1000000),
        Number("workers-per-address",
               "requests of one address served at once; more wait (0: half the threads)",
               &Settings::workersPerAddress, 0, 4096),
        Number("max-body-bytes", "largest request body accepted", &Settings::maxBodyBytes, 1024,
               16 * 1024 * 1024),
        Number("sign-ins-per-minute", "sign-in, register and recovery requests per address",
               &Settings::signInsPerMinute, 1, 100000000),
        Number("failed-sign-ins-per-account", "failed password sign-ins per account in a window",
               &Settings::failedSignInsPerAccount, 1, 100000),
        Number("failed-sign-ins-per-address", "failed password sign-ins per address in a window",
               &Settings::failedSignInsPerAddress, 1, 100000),
        Number("failed-sign-in-window-minutes", "length of the failed sign-in window",
               &Settings::failedSignInWindowMinutes, 1, 24 * 60),
        Number("new-player-rate-max", "highest \"Rate\" a player may give its own new account",
               &Settings::newPlayerRateMax, 0, 1000000),
        Smtp("smtp-url", "mail server for recovery mails, smtp://HOST:PORT (empty: outbox only)",
             &SmtpSettings::url),
        Smtp("smtp-user", "mail server user", &SmtpSettings::user),
        Smtp("smtp-password", "mail server password", &SmtpSettings::password, true),
        Smtp("mail-from", "sender address of recovery mails", &SmtpSettings::from),
        Text("matchmaking-queue", "name of the matchmaking queue", &Settings::matchmakingQueue),
        Text("matchmaking-build", "match-server build started for each queue match",
             &Settings::matchmakingBuild),
        Number("match-rate-band", "rating difference the queue accepts at once",
               &Settings::matchRateBand, 0, 100000),
        Number("match-rate-band-growth", "accepted difference added per second waited",
               &Settings::matchRateBandGrowth, 0, 100000),
        Number("match-rate-band-max", "largest accepted rating difference",
               &Settings::matchRateBandMax, 0, 100000),
        Number("match-max-latency", "highest latency (ms) in a region both players name",
               &Settings::matchMaxLatency, 0, 100000),
        Number("matchmaking-interval-ms", "milliseconds between pairing steps",
               &Settings::matchmakingIntervalMs, 10, 60000),
        Number("matchmaking-threads", "queue pairs whose match servers start at once",
               &Settings::matchmakingThreads, 1, 1024),
        Number("lobby-lifetime-seconds", "seconds a lobby lives after its last update",
               &Settings::lobbyLifetimeSeconds, 10, 7 * 24 * 3600),
        Text("match-server-builds",
             "BUILD=PROGRAM,... (default: default=chess-match-server "
             "beside chess-backend)",
             &Settings::matchServerBuilds),
        Text("match-server-address", "IPv4 address players reach match servers on",
             &Settings::matchServerAddress),
        Text("match-server-ports", "port range of match servers, FIRST-LAST",
             &Settings::matchServerPorts),
        Text("match-server-region", "region of this host's match servers",
             &Settings::matchServerRegion),
        Number("match-server-max", "match servers running at once", &Settings::matchServerMax, 1,
               10000),
        Number("match-server-ready-seconds", "seconds a started server has to report ready",
               &Settings::matchServerReadySeconds, 1, 600),
        Number("match-server-pool", "started, ready servers kept waiting (0: none)",
               &Settings::matchServerPool, 0, 1000),
        Number("match-servers-per-account", "match servers one account may hold at once",
               &Settings::matchServersPerAccount, 1, 10000),
        Number("match-server-unjoined-seconds",
               "seconds a server given a session waits for a player before it stops (0: always)",
               &Settings::matchServerUnjoinedSeconds, 0, 24 * 3600),
        Number("housekeeping-minutes", "minutes between sweeps of expired and old rows",
               &Settings::housekeepingMinutes, 1, 24 * 60),
        Number("housekeeping-keep-days",
               "days expired sessions, sent mail and given-up tickets are kept",
               &Settings::housekeepingKeepDays, 1, 3650),
        Text("agent-url", "URL match servers report ready to (default: from listen)",
             &Settings::agentUrl),
        Text("balance-dir", "folder of the served balance tables (default: DATA_DIR/balance)",
             &Settings::balanceDir),
        Text("admin-key", "key of balance-table uploads (empty: uploads are refused)",
             &Settings::adminKey, true),
        Text("operator-key",
             "key of GET /metrics from beyond loopback (empty: loopback callers only)",
             &Settings::operatorKey, true),
        Number("recovery-mails-per-account-hour", "recovery mails one account gets in an hour",
               &Settings::recoveryMailsPerAccountHour, 1, 100000),
        Number("failed-sign-in-delay-ms",
               "wait before the password check of an account past its failed sign-ins",
               &Settings::failedSignInDelayMs, 0, 10000),
        Number("statistics-per-player", "statistic names one player may hold",
               &Settings::statisticsPerPlayer, 4, 10000),
        Number("events-per-player-hour", "events one player may write in an hour",
               &Settings::eventsPerPlayerHour, 1, 1000000),
        Flag("log-requests", "log one line per request (true or false)", &Settings::logRequests),
    };
    return options;
}

const Option* Find(std::string_view name) {
    for (const Option& option : Options()) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

std::string EnvironmentName(std::string_view name) {
    std::string out = "CHESS_BACKEND_";
    for (char c : name)
        out += c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return out;
}

std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string Set(Settings& settings, std::string_view name, const std::string& value,
                const std::string& where) {
    const Option* option = Find(name);
    if (!option)
        return where + ": unknown setting " + std::string(name);
    if (!option->set(settings, value)) {
        // Never echo the value: it may be a secret.
        return where + ": bad value for " + std::string(name);
    }
    return {};
}

std::string ReadFile(const std::string& path, Settings& settings) {
    std::ifstream in(path);
    if (!in)
        return "cannot read the settings file " + path;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = Trim(line);
        if (text.empty() || text.front() == '#')
            continue;
        const size_t equals = text.find('=');
        const std::string where = path + ":" + std::to_string(number);
        if (equals == std::string::npos)
            return where + ": expected name = value";
        if (auto error =
                Set(settings, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)), where);
            !error.empty()) {
            return error;
        }
    }
    return {};
}

std::string Lookup(const std::map<std::string, std::string>& environment, const std::string& key) {
    const auto found = environment.find(key);
    return found == environment.end() ? std::string() : found->second;
}

int Cores() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

std::string DataDirectory(const std::map<std::string, std::string>& environment) {
    std::string base = Lookup(environment, "XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = Lookup(environment, "HOME");
        base = (home.empty() ? std::string(".") : home) + "/.local/share";
    }
    return base + "/chess-variant";
}

Settings Settings::Defaults() {
    Settings s;
    s.listen = backend_defaults::kListen;
    s.titleId = backend_defaults::kTitleId;
    s.secretKey = backend_defaults::kDeveloperSecretKey;
    s.smtp.from = "no-reply@localhost";
    return s;
}

int Settings::Threads() const {
    // Idle connections hold no worker, but a request in service may wait on the database or
    // on a slow reader, so there are many more workers than cores.
    return threads > 0 ? threads : std::max(64, 8 * Cores());
}

int Settings::WorkersPerAddress() const {
    const int workers = Threads();
    return workersPerAddress > 0 ? std::min(workersPerAddress, workers) : std::max(1, workers / 2);
}

int Settings::DbPool() const {
    return dbPool > 0 ? dbPool : std::max(8, 2 * Cores());
}

std::string Settings::ResetPageUrl() const {
    const std::string base = publicUrl.empty() ? "http://" + listen : publicUrl;
    return (base.ends_with('/') ? base.substr(0, base.size() - 1) : base) + "/reset";
}

bool IsLoopbackListen(const std::string& listen) {
    return listen.starts_with("127.") || listen.starts_with("localhost:") ||
           listen.starts_with("[::1]:");
}

std::string Settings::ListenRefusal() const {
    if (secretKey != backend_defaults::kDeveloperSecretKey || allowBuiltInSecretKey ||
        IsLoopbackListen(listen)) {
        return {};
    }
    return "the developer secret key is the built-in one, which is refused beyond loopback; "
           "set secret-key (or allow-built-in-secret-key true)";
}

SettingsLoad LoadSettings(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& environment) {
    SettingsLoad load;
    load.settings = Settings::Defaults();
    const std::string dataDir = DataDirectory(environment);
    load.settings.db = "sqlite:" + dataDir + "/backend.sqlite";
    load.settings.balanceDir = dataDir + "/balance";

    // Arguments first into a list, so the settings file they name is read before them.
    std::vector<std::pair<std::string, std::string>> fromArgs;
    std::string file = Lookup(environment, "CHESS_BACKEND_SETTINGS");
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            load.help = true;
            return load;
        }
        if (!arg.starts_with("--")) {
            load.error = "unexpected argument " + arg;
            return load;
        }
        std::string name = arg.substr(2);
        std::string value;
        if (const size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            load.error = "missing value for --" + name;
            return load;
        }
        if (name == "settings") {
            file = value;
        } else {
            fromArgs.emplace_back(name, value);
        }
    }
    if (file.empty() && std::filesystem::exists(dataDir + "/backend.conf")) {
        file = dataDir + "/backend.conf";
    }
    if (!file.empty()) {
        if (load.error = ReadFile(file, load.settings); !load.error.empty())
            return load;
    }
    for (const Option& option : Options()) {
        const std::string name = EnvironmentName(option.name);
        if (environment.contains(name)) {
            if (load.error = Set(load.settings, option.name, environment.at(name), name);
                !load.error.empty()) {
                return load;
            }
        }
    }
    for (const auto& [name, value] : fromArgs) {
        if (load.error = Set(load.settings, name, value, "--" + name); !load.error.empty()) {
            return load;
        }
    }
    load.error = load.settings.ListenRefusal();
    return load;
}

std::string SettingsHelp() {
    const Settings defaults = Settings::Defaults();
    std::string out;
    for (const Option& option : Options()) {
        out += "  --";
        out += option.name;
        out += " VALUE   (";
        out += EnvironmentName(option.name);
        out += ")\n      ";
        out += option.help;
        std::string value = option.get(defaults);
        if (option.secret)
            value = value.empty() ? "none" : "built in; set your own";
        if (std::string_view(option.name) == "db")
            value = "sqlite:DATA_DIR/backend.sqlite";
        out += "\n      default: " + (value.empty() ? std::string("none") : value) + "\n";
    }
    return out;
}

}  // namespace chess::backend
