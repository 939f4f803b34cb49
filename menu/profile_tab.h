#pragma once
// The profile tab's screen is built by a library above the menu (it uses the menu's shell, the
// sign-in and the cloud save); the menu scene builds it through the builder the app hands in,
// lends it the parts below and tells it when its tab is chosen and when the account changed.
//
// Usage (the app):
//   menuContext.profileTab = [&](ProfileTabParts& parts) { return MakeProfileTab(parts, ...); };

#include <functional>
#include <memory>
#include <string>

#include "data/game_data.h"
#include "menu/app_events.h"
#include "platform/backend/backend_client.h"
#include "platform/prefs/preferences.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/node.h"

namespace chess {

// What the menu scene lends to the profile tab. Empty hooks are left out.
struct ProfileTabParts {
    ProfileTabParts(ui::Node& area, GameData& data, AppEvents& events, BackendClient& backend,
                    Preferences& preferences, Scheduler& scheduler)
        : area(area),
          data(data),
          events(events),
          backend(backend),
          preferences(preferences),
          scheduler(scheduler) {}

    ui::Node& area;  // the profile tab's area
    GameData& data;
    AppEvents& events;
    BackendClient& backend;
    Preferences& preferences;
    Scheduler& scheduler;
    std::function<void()> playMainButtonSound;
    // The cloud save: isNeedToSave, and all texts sent at once.
    std::function<void()> markForSave;
    std::function<void()> saveAllOnBackend;
    // The sign-in flow: the e-mail linking, and the log-out.
    std::function<void()> loadLinkMailRegime;
    std::function<void()> logOutAnyway;
    // The new pieces: draws one piece at once and reveals `furtherPieces` more after it.
    std::function<void(int furtherPieces)> drawNewPieces;
    // The friend invitation of the matchmaking, by the friend's display name.
    std::function<void(const std::string& friendName)> inviteFriend;
    // The player's display name changed (the menu's header shows it).
    std::function<void()> displayNameChanged;
    // The device preference of the match screen's King warning (1 on, 0 off).
    std::string kingThreatPreference;
};

class ProfileTab {
  public:
    virtual ~ProfileTab() = default;
    // The profile tab was chosen.
    virtual void OnTabChoosed() = 0;
    // The sign-in flow changed the account's logins (an e-mail was linked or used).
    virtual void OnLinkAccountChoosen() = 0;
    // The statistics came in after the menu opened: the rating shown follows them.
    virtual void ShowPlayer() = 0;
};

using ProfileTabBuilder = std::function<std::unique_ptr<ProfileTab>(ProfileTabParts& parts)>;

}  // namespace chess
