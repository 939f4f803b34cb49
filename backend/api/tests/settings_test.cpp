// Settings: defaults, then the settings file, then the environment, then the command line;
// refusals that never echo a value; --help that names every setting and shows no secret.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/api/service.h"
#include "backend/api/settings.h"
#include "platform/backend/defaults.h"

namespace chess::backend {
namespace {

// Gives each test a fresh settings file of five lines. Tests pass arguments and environment as
// plain values, so the real environment of the machine does not reach the results.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory. Within one process the tests run in turn and TearDown removes the directory.
        dir_ =
            std::filesystem::temp_directory_path() / ("chess-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "backend.conf").string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a test loads it. The number of lines matters: a test below expects its
        // own line to be the sixth.
        std::ofstream(file_) << "# comment\n"
                                "listen = 0.0.0.0:9000\n"
                                "session-hours = 5\n"
                                "title-id = FROMFILE\n"
                                "secret-key = FILE-KEY\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string file_;
};

// Each setting is given by a different set of sources: listen and secret-key by the file alone,
// session-hours by file and environment, title-id by all three.
TEST_F(SettingsTest, LaterSourcesOverrideEarlierOnes) {
    const std::map<std::string, std::string> env = {{"HOME", "/home/p"},
                                                    {"CHESS_BACKEND_SESSION_HOURS", "7"},
                                                    {"CHESS_BACKEND_TITLE_ID", "FROMENV"}};
    const auto load = LoadSettings({"--settings", file_, "--title-id", "FROMARGS"}, env);
    ASSERT_EQ(load.error, "");
    EXPECT_EQ(load.settings.listen, "0.0.0.0:9000");  // file
    EXPECT_EQ(load.settings.sessionHours, 7);         // environment over file
    EXPECT_EQ(load.settings.titleId, "FROMARGS");     // arguments over everything
    EXPECT_EQ(load.settings.secretKey, "FILE-KEY");
    // No source sets db, so its path is built from HOME. With XDG_DATA_HOME, as in the next load,
    // that directory takes the place of ~/.local/share.
    EXPECT_EQ(load.settings.db, "sqlite:/home/p/.local/share/chess-variant/backend.sqlite");

    const auto defaults = LoadSettings({}, {{"XDG_DATA_HOME", "/data"}});
    ASSERT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.settings.listen, backend_defaults::kListen);
    EXPECT_EQ(defaults.settings.db, "sqlite:/data/chess-variant/backend.sqlite");
    EXPECT_EQ(defaults.settings.ResetPageUrl(), "http://127.0.0.1:7480/reset");
    // Name and value may also come as one argument joined by "=".
    EXPECT_EQ(LoadSettings({"--db=postgresql://u@h:5/d"}, {}).settings.db, "postgresql://u@h:5/d");
}

TEST_F(SettingsTest, RefusalsNameTheSettingButNotTheValue) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string error;
    };
    // Each message starts with the place the setting came from, an option or an environment
    // variable, so the user knows where to look. "many", "-3", "red" and "maybe" do not appear in
    // the messages.
    for (const Case& c : std::vector<Case>{
             {{"--session-hours", "many"}, {}, "--session-hours: bad value for session-hours"},
             {{"--threads", "-3"}, {}, "--threads: bad value for threads"},
             {{"--colour", "red"}, {}, "--colour: unknown setting colour"},
             {{"--listen"}, {}, "missing value for --listen"},
             {{"stray"}, {}, "unexpected argument stray"},
             {{},
              {{"CHESS_BACKEND_LOG_REQUESTS", "maybe"}},
              "CHESS_BACKEND_LOG_REQUESTS: bad value for log-requests"}}) {
        EXPECT_EQ(LoadSettings(c.args, c.env).error, c.error);
    }
    std::ofstream(file_, std::ios::app) << "no equals sign\n";
    EXPECT_EQ(LoadSettings({"--settings", file_}, {}).error, file_ + ":6: expected name = value");
}

// The built-in key is public: with it the backend serves this machine only, unless a setting
// says otherwise, and the service itself refuses to bind such an address.
TEST_F(SettingsTest, BuiltInSecretKeyIsRefusedBeyondLoopback) {
    const std::string refusal =
        "the developer secret key is the built-in one, which is refused beyond loopback; "
        "set secret-key (or allow-built-in-secret-key true)";
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {{}, {}, ""},
             {{"--listen", "127.0.0.2:80"}, {}, ""},
             {{"--listen", "localhost:80"}, {}, ""},
             {{"--listen", "[::1]:80"}, {}, ""},
             {{"--listen", "0.0.0.0:7480"}, {}, refusal},
             {{"--listen", ":7480"}, {}, refusal},
             {{"--listen", "[::]:7480"}, {}, refusal},
             {{}, {{"CHESS_BACKEND_LISTEN", "192.168.1.5:7480"}}, refusal},
             {{"--listen", "0.0.0.0:7480", "--secret-key", "OWN-KEY"}, {}, ""},
             {{"--listen", "0.0.0.0:7480", "--allow-built-in-secret-key", "true"}, {}, ""},
             {{"--listen", "0.0.0.0:7480", "--allow-built-in-secret-key", "false"}, {}, refusal},
             {{"--allow-built-in-secret-key", "yes"},
              {},
              "--allow-built-in-secret-key: bad value for allow-built-in-secret-key"},
         }) {
        // Many rows expect the same text, so the arguments are printed to tell which row failed.
        EXPECT_EQ(LoadSettings(c.args, c.env).error, c.error) << ::testing::PrintToString(c.args);
    }

    // These settings skip LoadSettings, so the -1 below comes from the check in Bind itself. The
    // pool of 0 keeps match servers from being started ahead of need.
    Settings settings = Settings::Defaults();
    settings.db = "sqlite:" + (dir_ / "refused.sqlite").string();
    settings.matchServerPool = 0;
    settings.listen = "0.0.0.0:0";
    EXPECT_EQ(Service(settings).Bind(), -1);
    // The same settings with a loopback host bind. Port 0 lets the system pick a free port, and
    // Bind returns a positive number. Each Service is a temporary that is gone after its
    // statement, so the two do not hold the database file together.
    settings.listen = "127.0.0.1:0";
    EXPECT_GT(Service(settings).Bind(), 0);
}

TEST_F(SettingsTest, HelpListsEverySettingAndNoSecret) {
    // --help is honoured even after another option has been read.
    EXPECT_TRUE(LoadSettings({"--listen", "x", "--help"}, {}).help);
    const std::string help = SettingsHelp();
    // The list is written by hand: a new setting has to be added here to be covered.
    for (const char* name : {"listen",
                             "db",
                             "title-id",
                             "secret-key",
                             "public-url",
                             "session-hours",
                             "reset-minutes",
                             "threads",
                             "db-pool",
                             "keep-alive-requests",
                             "keep-alive-seconds",
                             "listen-backlog",
                             "max-body-bytes",
                             "sign-ins-per-minute",
                             "failed-sign-ins-per-account",
                             "failed-sign-ins-per-address",
                             "failed-sign-in-window-minutes",
                             "new-player-rate-max",
                             "smtp-url",
                             "smtp-user",
                             "smtp-password",
                             "mail-from",
                             "log-requests",
                             "allow-built-in-secret-key",
                             "matchmaking-threads"}) {
        // The " VALUE" after the name makes the match exact: without it "--db" would be found
        // inside "--db-pool", and "--listen" inside "--listen-backlog".
        EXPECT_NE(help.find(std::string("--") + name + " VALUE"), std::string::npos) << name;
    }
    // The variable's name is the setting's name in capitals, with underscores for hyphens and
    // CHESS_BACKEND_ in front. The name of the secret key is shown, its built-in value is not.
    EXPECT_NE(help.find("CHESS_BACKEND_SECRET_KEY"), std::string::npos);
    EXPECT_EQ(help.find(backend_defaults::kDeveloperSecretKey), std::string::npos);
}

}  // namespace
}  // namespace chess::backend
