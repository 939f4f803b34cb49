#pragma once
// For the tests that play the app's match scene on a match server: the server's scene on a
// manual clock of its own, and the app's scene "GamePlay" headless with everything it borrows
// (scene graph, strings, preferences, sound, vibration), set up as a signed-in player's app that
// joins a match at 127.0.0.1:port. Every part is stepped by the test on real time.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data/game_data_loader.h"
#include "match/match_server_scene.h"
#include "match_screen/game_play_scene.h"
#include "match_screen/tests/screen_test_support.h"
#include "platform/audio/sound_player.h"
#include "platform/audio/vibration.h"
#include "platform/device/focus.h"
#include "platform/l10n/string_tables.h"
#include "platform/net/network_layer.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/scenes.h"

namespace chess::testing {

// Short ENet timeouts: a server with them notices a lost connection within a second.
inline net::NetSettings QuickNetSettings() {
    net::NetSettings s;
    s.pingIntervalMs = 100;
    s.timeoutMinimumMs = 300;
    s.timeoutMaximumMs = 600;
    return s;
}

// The match server, listening on a free loopback port; by default it notices a lost
// connection quickly.
struct MatchServerSide {
    explicit MatchServerSide(const net::NetSettings& netSettings = QuickNetSettings(),
                             const MatchServerSceneSettings& settings = {})
        : net(scheduler, netSettings) {
        LoadGameDataOrExit(gameData);
        scene = std::make_unique<MatchServerScene>(gameData, scheduler, net, nullptr, settings);
        net.StartServer("127.0.0.1", 0);
    }
    void Step(double seconds) {
        net.Service();
        scheduler.AdvanceBy(clock, seconds);
    }
    GameManager& Manager() { return scene->Manager(); }

    ManualClock clock;
    Scheduler scheduler{clock};
    net::NetworkLayer net;
    GameData gameData;
    std::unique_ptr<MatchServerScene> scene;
};

// One app whose match scene joins the match server at 127.0.0.1:port as `name`, with the
// new player's squad. Start loads the scene; it goes with the object.
struct AppScene {
    AppScene(const std::string& name, uint16_t port)
        : strings(StringTables::Load(AssetsDirectory() / "strings")),
          prefsFile(std::filesystem::temp_directory_path() /
                    ("app-scene-" + std::to_string(::getpid()) + "-" + std::to_string(++count_) +
                     ".json")),
          prefs(prefsFile) {
        GamePlayParameters& p = f.gameData.gamePlayParameters;
        p.multiplayerMode = MultiplayerMode::GlobalClient;
        p.address = "127.0.0.1";
        p.port = port;
        f.gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        f.gameData.piecesInSquad = f.gameData.newPlayerSquad;
        f.gameData.piecesInStock = f.gameData.newPlayerStock;
        f.gameData.userData.displayName = name;
        EXPECT_TRUE(strings.has_value());
        if (strings) {
            f.ui.SetStrings(&*strings);
            context.emplace(GamePlayContext{f.gameData, f.ui, f.tweens, scenes, focus, *strings,
                                            prefs, sound, vibration});
        }
    }
    ~AppScene() {
        scenes.Clear();
        std::filesystem::remove(prefsFile);
    }
    AppScene(const AppScene&) = delete;
    AppScene& operator=(const AppScene&) = delete;

    bool Start() {
        if (!context)
            return false;
        RegisterGamePlayScene(*context);
        return scenes.LoadNow(kGamePlayScene);
    }
    void Step(double seconds) {
        f.Advance(seconds);
        f.ui.CollectGarbage();
    }
    // A node of the screen by name, or nullptr.
    ui::Node* Find(std::string_view name) { return f.ui.Root().FindDeep(name); }

    ScreenFixture f;
    ui::Scenes scenes{f.ui, f.scheduler, true};
    FocusNotifier focus;
    std::optional<StringTables> strings;
    std::filesystem::path prefsFile;
    Preferences prefs;
    SoundPlayer sound{AssetsDirectory() / "sounds"};
    Vibration vibration;
    std::optional<GamePlayContext> context;

  private:
    static inline std::atomic<int> count_{0};
};

}  // namespace chess::testing
