#pragma once
// What the menu's tests share: a real chess-backend on a free loopback port, the main thread's
// scheduler on the real clock (backend answers need it), a headless scene graph with tweens,
// the shared records loaded from the assets, a preferences file of its own, and a wait that
// runs frames until a condition holds.

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "data/assets_path.h"
#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "menu/app_events.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/tests/backend_process.h"
#include "platform/prefs/preferences.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

namespace chess::test {

class MenuBackendRig {
  public:
    MenuBackendRig()
        : scheduler(clock),
          ui(scheduler),
          tweens(scheduler),
          backend(scheduler, {process.Url(), backend_defaults::kTitleId, {}, 15}),
          prefsDir(MakeTempDir()),
          prefs(prefsDir / "prefs.json") {
        const auto error = LoadGameData(AssetsDirectory(), data);
        EXPECT_FALSE(error) << *error;
    }
    ~MenuBackendRig() {
        std::error_code ignored;
        std::filesystem::remove_all(prefsDir, ignored);
    }

    // Runs frames until `done` answers true; fails the test after 30 s without it.
    void RunUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            scheduler.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "the awaited state did not come";
    }

    // Ends every stored session, as if their lifetime had passed.
    void ExpireAllSessions() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(process.DatabasePath().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, "UPDATE sessions SET expires_at = 1", nullptr, nullptr, &error),
                  SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    BackendProcess process;
    RealClock clock;
    Scheduler scheduler;
    ui::Ui ui;
    ui::Tweens tweens;
    BackendClient backend;
    std::filesystem::path prefsDir;
    Preferences prefs;
    GameData data;
    AppEvents events;

  private:
    static std::filesystem::path MakeTempDir() {
        char pattern[] = "/tmp/chess-menu-test-XXXXXX";
        return mkdtemp(pattern) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
};

}  // namespace chess::test
