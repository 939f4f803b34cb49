#pragma once
// The match scene "GamePlay" of the app: the network layer with the scene's fixed objects, the
// player objects, the client's board and its picture, the AI opponent, the match screen, and,
// in the in-app modes (matches against the AI, the tutorial boards, a local host), the match's
// referee running inside the app. The GamePlayParameters record chooses the mode; the scene
// connects once the network layer is ready, as the ClientServerManager decides.

#include <functional>
#include <memory>
#include <string>

#include "data/game_data.h"
#include "match_screen/scene_links.h"
#include "platform/audio/sound_player.h"
#include "platform/audio/vibration.h"
#include "platform/device/device_network.h"
#include "platform/device/focus.h"
#include "platform/l10n/string_tables.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/scenes.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

namespace chess {

// The scene's name.
inline constexpr const char* kGamePlayScene = "GamePlay";
// The device option of the King warning: 1 (the default) tints the own King's place while it
// can be taken, 0 does not. The options screen writes it.
inline constexpr const char* kShowKingThreatPreference = "showKingThreat";

// What lives outside the scene and is lent to it.
struct GamePlayContext {
    GameData& gameData;
    ui::Ui& ui;
    ui::Tweens& tweens;
    ui::Scenes& scenes;
    FocusNotifier& focus;
    StringTables& strings;
    Preferences& preferences;
    SoundPlayer& sound;
    Vibration& vibration;
    // The in-app server's clocks (seconds): the match settings' defaults unless changed.
    int mainTime = 10;
    int reserveTime = 60;
    // The game backend of the stage saves and events; null: none configured (only logged).
    SceneBackend* backend = nullptr;
    // Whether the device has a network (the no-connection mark); null: always reachable.
    const NetworkReachabilitySource* network = nullptr;
};

// Registers "GamePlay" with the scenes; each load builds a new match.
void RegisterGamePlayScene(GamePlayContext& context);

}  // namespace chess
