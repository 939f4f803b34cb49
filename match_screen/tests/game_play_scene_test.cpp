// The match scene as the app builds it, headless on a manual clock: a match against the in-app
// AI whose no-connection mark follows the device's network as a source the test controls says.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "match_screen/game_play_scene.h"
#include "match_screen/tests/screen_test_support.h"
#include "platform/audio/sound_player.h"
#include "platform/audio/vibration.h"
#include "platform/device/focus.h"
#include "platform/ui/scenes.h"

namespace chess {
namespace {

struct ControlledNetwork final : NetworkReachabilitySource {
    bool IsNetworkReachable() const override { return reachable; }
    bool reachable = true;
};

TEST(GamePlaySceneTest, TheNoConnectionMarkFollowsTheDevicesNetwork) {
    testing::ScreenFixture f;
    f.gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
    f.gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::LocalvsAI;
    f.gameData.progressData = f.gameData.newPlayerProgressData;
    f.gameData.piecesInStock = f.gameData.newPlayerStock;
    f.gameData.piecesInSquad = f.gameData.newPlayerSquad;
    f.gameData.userData.rate = f.gameData.startRate;
    f.gameData.userData.displayName = std::string("Player");
    ui::Scenes scenes(f.ui, f.scheduler, true);
    FocusNotifier focus;
    std::optional<StringTables> strings = StringTables::Load(AssetsDirectory() / "strings");
    ASSERT_TRUE(strings);
    const std::filesystem::path prefsFile =
        std::filesystem::temp_directory_path() /
        ("game-play-scene-test-" + std::to_string(::getpid()) + ".json");
    Preferences prefs(prefsFile);
    SoundPlayer sound(AssetsDirectory() / "sounds");
    Vibration vibration;
    ControlledNetwork network;
    GamePlayContext context{f.gameData, f.ui,  f.tweens, scenes,   focus,
                            *strings,   prefs, sound,    vibration};
    context.network = &network;
    RegisterGamePlayScene(context);
    ASSERT_TRUE(scenes.LoadNow(kGamePlayScene));
    ui::Node* mark = f.ui.Root().FindDeep("NoInternet");
    ASSERT_NE(mark, nullptr);
    ui::Node* names = f.ui.Root().FindDeep("MyBlock");
    ASSERT_NE(names, nullptr);
    f.Advance(3);  // the in-app server seats both sides and the screen starts
    ASSERT_EQ(names->Find("NameRate")->DisplayedText(),
              "Player (" + std::to_string(f.gameData.startRate) + ")");
    EXPECT_FALSE(mark->active);
    // The device loses its network: the mark blinks within the next period.
    const auto brightest = [&](double seconds) {
        float most = 0;
        for (double t = 0; t < seconds; t += 0.05) {
            f.Advance(0.05);
            most = std::max(most, mark->active ? mark->opacity : 0.0f);
        }
        return most;
    };
    network.reachable = false;
    EXPECT_GT(brightest(1.5), 0.5f);
    EXPECT_TRUE(mark->active);
    // It comes back: the last blink fades and no new one starts.
    network.reachable = true;
    brightest(1.5);
    EXPECT_FLOAT_EQ(brightest(2), 0);
    scenes.Clear();
    std::filesystem::remove(prefsFile);
}

}  // namespace
}  // namespace chess
