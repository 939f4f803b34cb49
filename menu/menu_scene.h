#pragma once
// The scene "Menu": the balance tables, the sign-in, the cloud save, the menu shell and the
// tabs' screens, built afresh at every load (at start, after every match, after a long
// absence). The flow through the scene is the application-wide notifications': the before
// table raises startDataChecked and the sign-in starts; the cloud save's loginDataLoaded lets
// the sign-in open the menu (startMenu) or the next tutorial board.

#include <string>

#include "data/game_data.h"
#include "matchmaking/match_making_manager.h"
#include "menu/app_events.h"
#include "menu/profile_tab.h"
#include "menu/sheet_loader.h"
#include "platform/audio/sound_player.h"
#include "platform/backend/backend_client.h"
#include "platform/device/focus.h"
#include "platform/device/open_link.h"
#include "platform/device/reachability.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/scenes.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/web/web_getter.h"

namespace chess {

inline constexpr const char* kMenuScene = "Menu";

// What lives outside the scene and is lent to it.
struct MenuContext {
    GameData& data;
    AppEvents& events;
    ui::Ui& ui;
    ui::Tweens& tweens;
    ui::Scenes& scenes;
    Scheduler& scheduler;
    FocusNotifier& focus;
    Preferences& preferences;
    SoundPlayer& sound;
    BackendClient& backend;
    WebGetter& web;
    const LinkOpener& linkOpener;
    Reachability& reachability;
    std::string deviceId;
    SheetLoaderSettings sheets;
    // Builds the profile tab's screen (the profile library, above the menu); empty: the tab
    // stays empty.
    ProfileTabBuilder profileTab;
    MatchMakingSettings matchmaking;
};

// Registers "Menu" with the scenes.
void RegisterMenuScene(MenuContext& context);

}  // namespace chess
