/*
 * Builds the backend's settings from defaults, a settings file, the environment and the command
 * line, each overriding the one before. One option table ties every setting's name, help text and
 * range to its field, and both loading and the help text use it. Values of 0 that mean "choose for
 * me" stay 0 in the fields and are resolved by methods such as Threads and DbPool when asked.
 * Loading ends with a check that refuses the built-in secret key on a listen address beyond
 * loopback.
 */
#include "backend/api/settings.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/backend/defaults.h"
#include "platform/options/option_table.h"

namespace chess::backend {

namespace {

using options::Option;

// Every backend setting takes a VALUE on the command line.
Option Text(const char* name, const char* help, std::string& field, bool secret = false) {
    // The shared helper has no parameter for secrecy, so the flag is set on the option afterwards.
    // A new key or password setting has to pass true for it.
    Option option = options::Text(name, "VALUE", help, field);
    option.secret = secret;
    return option;
}

// Both bounds are part of the setting's contract. Where 0 means automatic or none, low has to be 0
// so that the value can be given at all.
Option Number(const char* name, const char* help, int& field, int low, int high) {
    return options::Number(name, "VALUE", help, field, low, high);
}

// Every setting, bound to `s`; "settings" names the settings file (read before the others).
options::OptionTable SettingsTable(Settings& s, std::string& file) {
    // The options refer to the fields of s and to file, so both must outlive the table. Values
    // read through the table land directly in them.
    options::OptionTable table;
    Option settings = options::Text("settings", "FILE",
                                    "the settings file read before the environment and the command "
                                    "line (default: DATA_DIR/backend.conf when it exists)",
                                    file);
    // The settings file cannot name another settings file: by the time it is read, the choice of
    // file has been made.
    settings.inFile = false;
    table.Add(std::move(settings));
    table.Add({
        Text("listen", "address and port to serve HTTP on (port 0: any free port)", s.listen),
        Text("db", "the store: sqlite:PATH or postgresql://USER@HOST:PORT/DATABASE", s.db),
        Text("title-id", "the game's title id; every sign-in must carry it", s.titleId),
        Text("secret-key", "developer secret key of the server-side writes", s.secretKey, true),
        options::TrueOrFalse("allow-built-in-secret-key",
                             "listen beyond loopback even with the built-in secret key",
                             s.allowBuiltInSecretKey),
        Text("public-url", "base URL of this backend in recovery mails (default: from listen)",
             s.publicUrl),
        Number("session-hours", "hours a session token stays valid", s.sessionHours, 1, 24 * 90),
        Number("reset-minutes", "minutes a password-reset link stays valid", s.resetMinutes, 1,
               24 * 60),
        Number("threads", "HTTP worker threads serving requests (0: auto)", s.threads, 0, 4096),
        Number(
            "db-pool",
            "database connections (0: one per worker on SQLite, max(8, 2 x cores) on PostgreSQL)",
            s.dbPool, 0, 1024),
        Number("keep-alive-requests", "requests served on one keep-alive connection",
               s.keepAliveRequests, 1, 100000000),
        Number("keep-alive-seconds", "idle seconds before a keep-alive connection is closed",
               s.keepAliveSeconds, 1, 3600),
        Number("listen-backlog", "connections the kernel queues before they are accepted",
               s.listenBacklog, 16, 65535),
        Number("read-timeout-seconds", "seconds one read of a request waits for its next bytes",
               s.readTimeoutSeconds, 1, 3600),
        Number("write-timeout-seconds", "seconds one write of an answer waits for room",
               s.writeTimeoutSeconds, 1, 3600),
        Number("request-seconds", "seconds a request's head and body have to arrive",
               s.requestSeconds, 1, 3600),
        Number("connections-per-address", "connections one address may keep open",
               s.connectionsPerAddress, 1, 1000000),
        Number("workers-per-address",
               "requests of one address served at once; more wait (0: half the threads)",
               s.workersPerAddress, 0, 4096),
        Number("max-body-bytes", "largest request body accepted", s.maxBodyBytes, 1024,
               16 * 1024 * 1024),
        Number("sign-ins-per-minute", "sign-in, register and recovery requests per address",
               s.signInsPerMinute, 1, 100000000),
        Number("failed-sign-ins-per-account", "failed password sign-ins per account in a window",
               s.failedSignInsPerAccount, 1, 100000),
        Number("failed-sign-ins-per-address", "failed password sign-ins per address in a window",
               s.failedSignInsPerAddress, 1, 100000),
        Number("failed-sign-in-window-minutes", "length of the failed sign-in window",
               s.failedSignInWindowMinutes, 1, 24 * 60),
        Number("new-player-rate-max", "highest \"Rate\" a player may give its own new account",
               s.newPlayerRateMax, 0, 1000000),
        Text("smtp-url", "mail server for recovery mails, smtp://HOST:PORT (empty: outbox only)",
             s.smtp.url),
        Text("smtp-user", "mail server user", s.smtp.user),
        Text("smtp-password", "mail server password", s.smtp.password, true),
        Text("mail-from", "sender address of recovery mails", s.smtp.from),
        Text("matchmaking-queue", "name of the matchmaking queue", s.matchmakingQueue),
        Text("matchmaking-build", "match-server build started for each queue match",
             s.matchmakingBuild),
        Number("match-rate-band", "rating difference the queue accepts at once", s.matchRateBand, 0,
               100000),
        Number("match-rate-band-growth", "accepted difference added per second waited",
               s.matchRateBandGrowth, 0, 100000),
        Number("match-rate-band-max", "largest accepted rating difference", s.matchRateBandMax, 0,
               100000),
        Number("match-max-latency", "highest latency (ms) in a region both players name",
               s.matchMaxLatency, 0, 100000),
        Number("matchmaking-interval-ms", "milliseconds between pairing steps",
               s.matchmakingIntervalMs, 10, 60000),
        Number("matchmaking-threads", "queue pairs whose match servers start at once",
               s.matchmakingThreads, 1, 1024),
        Number("lobby-lifetime-seconds", "seconds a lobby lives after its last update",
               s.lobbyLifetimeSeconds, 10, 7 * 24 * 3600),
        Text("match-server-builds",
             "BUILD=PROGRAM,... (default: default=chess-match-server "
             "beside chess-backend)",
             s.matchServerBuilds),
        Text("match-server-address", "IPv4 address players reach match servers on",
             s.matchServerAddress),
        Text("match-server-ports", "port range of match servers, FIRST-LAST", s.matchServerPorts),
        Text("match-server-region", "region of this host's match servers", s.matchServerRegion),
        Number("match-server-max", "match servers running at once", s.matchServerMax, 1, 10000),
        Number("match-server-ready-seconds", "seconds a started server has to report ready",
               s.matchServerReadySeconds, 1, 600),
        Number("match-server-pool", "started, ready servers kept waiting (0: none)",
               s.matchServerPool, 0, 1000),
        Number("match-servers-per-account", "match servers one account may hold at once",
               s.matchServersPerAccount, 1, 10000),
        Number("match-server-unjoined-seconds",
               "seconds a server given a session waits for a player before it stops (0: always)",
               s.matchServerUnjoinedSeconds, 0, 24 * 3600),
        Number("housekeeping-minutes", "minutes between sweeps of expired and old rows",
               s.housekeepingMinutes, 1, 24 * 60),
        Number("housekeeping-keep-days",
               "days expired sessions, sent mail and given-up tickets are kept",
               s.housekeepingKeepDays, 1, 3650),
        Text("allocator",
             "where match servers come from: local (started here) or agones (a Kubernetes fleet)",
             s.allocator),
        Text("agones-allocator-url", "https://HOST:PORT of the Agones allocation service",
             s.agonesAllocatorUrl),
        Text("agones-namespace", "Kubernetes namespace of the match-server fleet",
             s.agonesNamespace),
        Text("agones-fleets", "the Agones fleet of each build: BUILD=FLEET,...", s.agonesFleets),
        Text("agones-port-name", "the fleet's game server port that players connect to",
             s.agonesPortName),
        Text("agones-client-cert", "client certificate file (PEM) for the allocation service",
             s.agonesClientCert),
        Text("agones-client-key", "its private key file (PEM)", s.agonesClientKey),
        Text("agones-ca-cert", "CA certificate file (PEM) of the allocation service",
             s.agonesCaCert),
        Text("agent-url", "URL match servers report ready to (default: from listen)", s.agentUrl),
        Text("balance-dir", "folder of the served balance tables (default: DATA_DIR/balance)",
             s.balanceDir),
        Text("admin-key", "key of balance-table uploads (empty: uploads are refused)", s.adminKey,
             true),
        Text("operator-key",
             "key of GET /metrics from beyond loopback (empty: loopback callers only)",
             s.operatorKey, true),
        Number("recovery-mails-per-account-hour", "recovery mails one account gets in an hour",
               s.recoveryMailsPerAccountHour, 1, 100000),
        Number("failed-sign-in-delay-ms",
               "wait before the password check of an account past its failed sign-ins",
               s.failedSignInDelayMs, 0, 10000),
        Number("statistics-per-player", "statistic names one player may hold",
               s.statisticsPerPlayer, 4, 10000),
        Number("events-per-player-hour", "events one player may write in an hour",
               s.eventsPerPlayerHour, 1, 1000000),
        options::TrueOrFalse("log-requests", "log one line per request", s.logRequests),
    });
    // LoadSettings looks up CHESS_BACKEND_SETTINGS by its full name before the table exists, so a
    // change of this prefix has to be made there too.
    table.SetEnvironmentPrefix("CHESS_BACKEND_");
    return table;
}

// A missing variable and one set to an empty string give the same result, and callers treat both
// as not set.
std::string Lookup(const std::map<std::string, std::string>& environment, const std::string& key) {
    const auto found = environment.find(key);
    return found == environment.end() ? std::string() : found->second;
}

int Cores() {
    // hardware_concurrency may answer 0 when the count is unknown; taking at least 1 keeps the
    // sizes computed from it above zero.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

// XDG_DATA_HOME wins over HOME. With HOME=/home/u alone the result is
// /home/u/.local/share/chess-variant, and with neither set it is ./.local/share/chess-variant,
// relative to the working directory. The path is only put together here; nothing is created.
std::string DataDirectory(const std::map<std::string, std::string>& environment) {
    std::string base = Lookup(environment, "XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = Lookup(environment, "HOME");
        base = (home.empty() ? std::string(".") : home) + "/.local/share";
    }
    return base + "/chess-variant";
}

// Holds the defaults that do not depend on the environment. The database path and the balance
// folder need the data directory, so LoadSettings fills them in afterwards.
Settings Settings::Defaults() {
    Settings s;
    s.listen = backend_defaults::kListen;
    s.titleId = backend_defaults::kTitleId;
    s.secretKey = backend_defaults::kDeveloperSecretKey;
    s.smtp.from = "no-reply@localhost";
    return s;
}

// A configured count is used as it is. Otherwise 4 cores give 64 workers, because 8 x 4 is below
// the floor, and 16 cores give 128.
int Settings::Threads() const {
    // Idle connections hold no worker, but a request in service may wait on the database or
    // on a slow reader, so there are many more workers than cores.
    return threads > 0 ? threads : std::max(64, 8 * Cores());
}

// The result lies between 1 and the number of workers. With 64 workers, a setting of 200 is cut to
// 64 and a setting of 0 gives 32. With a single worker, half would round down to 0 and leave no
// address a worker, hence the floor of 1.
int Settings::WorkersPerAddress() const {
    const int workers = Threads();
    return workersPerAddress > 0 ? std::min(workersPerAddress, workers) : std::max(1, workers / 2);
}

int Settings::DbPool() const {
    if (dbPool > 0)
        return dbPool;
    // A SQLite connection is cheap, and a writer holds its own while it waits for the write
    // lock: with fewer connections than workers, reads would wait behind queued writes.
    if (db.starts_with("sqlite:"))
        return Threads();
    // Any store whose name does not start with "sqlite:" is sized by cores and not by workers: 2
    // cores give 8 connections, 16 cores give 32.
    return std::max(8, 2 * Cores());
}

std::string Settings::ResetPageUrl() const {
    // Without a public URL the listen text is used as written, so recovery mails carry whatever
    // host and port it names. Set public-url when players reach the backend under another name.
    const std::string base = publicUrl.empty() ? "http://" + listen : publicUrl;
    // One trailing slash is dropped, so a base written with or without it leads to the same page
    // address.
    return (base.ends_with('/') ? base.substr(0, base.size() - 1) : base) + "/reset";
}

// Compares text only and resolves nothing, so another host name that points to this machine counts
// as beyond loopback. The colon after localhost keeps longer names that merely begin with it from
// matching, and the IPv6 form needs its brackets.
bool IsLoopbackListen(const std::string& listen) {
    return listen.starts_with("127.") || listen.starts_with("localhost:") ||
           listen.starts_with("[::1]:");
}

// An empty answer means listening is allowed; otherwise it is the message to show. Service::Bind
// asks again before it binds, so settings that were put together without LoadSettings meet the
// same rule.
std::string Settings::ListenRefusal() const {
    // Any one of these is enough: a secret key of one's own, the explicit permission, or a
    // loopback address.
    if (secretKey != backend_defaults::kDeveloperSecretKey || allowBuiltInSecretKey ||
        IsLoopbackListen(listen)) {
        return {};
    }
    return "the developer secret key is the built-in one, which is refused beyond loopback; "
           "set secret-key (or allow-built-in-secret-key true)";
}

// The caller has to look at help and error before using the settings. After an early return they
// may hold only part of the sources, for example the file's values without those of the command
// line.
SettingsLoad LoadSettings(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& environment) {
    SettingsLoad load;
    load.settings = Settings::Defaults();
    const std::string dataDir = DataDirectory(environment);
    // These are set before any source is applied, so that the file, the environment or the
    // arguments can still replace them.
    load.settings.db = "sqlite:" + dataDir + "/backend.sqlite";
    load.settings.balanceDir = dataDir + "/balance";

    // The arguments are read first but applied last, after the settings file they may name.
    std::string file = Lookup(environment, "CHESS_BACKEND_SETTINGS");
    const options::OptionTable table = SettingsTable(load.settings, file);
    const options::ArgumentsRead read = table.Read(args);
    // Help and malformed arguments return before any file is opened, so a broken settings file
    // cannot keep the help from being shown.
    if (read.help || !read.error.empty()) {
        load.help = read.help;
        load.error = read.error;
        return load;
    }
    // A settings argument replaces the name taken from CHESS_BACKEND_SETTINGS. If it is given more
    // than once, the last entry in the list counts.
    for (const options::Given& given : read.given) {
        if (given.option->name == "settings")
            file = given.value;
    }
    // The default file is optional and is used only if it exists. A file that was named goes to
    // ReadFile without this test, so the two cases must stay apart.
    if (file.empty() && std::filesystem::exists(dataDir + "/backend.conf"))
        file = dataDir + "/backend.conf";
    if (!file.empty()) {
        if (load.error = table.ReadFile(file); !load.error.empty())
            return load;
    }
    if (load.error = table.ReadEnvironment(environment); !load.error.empty())
        return load;
    if (load.error = table.Apply(read.given); !load.error.empty())
        return load;
    // This has to come last: the listen address, the secret key and the permission may each come
    // from a different source, and only the final values count.
    load.error = load.settings.ListenRefusal();
    return load;
}

// Builds the table on a throwaway Settings that lives just long enough to produce the text, so no
// file or environment is read.
std::string SettingsHelp() {
    Settings defaults = Settings::Defaults();
    // DATA_DIR is written out literally, matching the option texts, so the help does not depend on
    // who asks for it.
    defaults.db = "sqlite:DATA_DIR/backend.sqlite";
    std::string file;
    return SettingsTable(defaults, file).Help();
}

}  // namespace chess::backend
