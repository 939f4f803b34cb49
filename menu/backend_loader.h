#pragma once
// BackendLoader: the player's cloud save. Five JSON texts under the user-data keys
// "ProgressData", "MainData", "PiecesInStock", "PiecesInSquad" and "BattlePassGainsIsGotten"
// and four statistics ("Rate", "Wins", "Losses", "EnterCount") of the signed-in account.
// It stores the new-player texts for a new account (SaveStartData), loads texts and statistics
// after every sign-in (LoadPlayerData), and sends all five texts again when a menu screen has
// marked a change: checked at once and then every 3 s, and once more when it goes away.
//
// One BackendLoader lives per start of the "Menu" scene. How the menu scene uses it:
//   BackendLoader cloud(scheduler, client, data, events, prefs);
//   cloud.SetEnterCountListener([&](int count) { menu.enterCount = count; });
//   events.loginDataLoaded.Subscribe(...);   // the sign-in continues
//   cloud.LoadPlayerData();                  // after a login
//   cloud.SaveStartData(isManualRegister);   // after a new account was made
//   cloud.MarkForSave();                     // a screen changed a stored record
//   cloud.SaveAllOnBackend();                // a screen that saves at once

#include <functional>
#include <memory>
#include <string>

#include "data/game_data.h"
#include "menu/app_events.h"
#include "platform/backend/backend_client.h"
#include "platform/prefs/preferences.h"
#include "platform/schedule/scheduler.h"

namespace chess {

class BackendLoader {
  public:
    // The device preference behind the one-time profile request, and its never-written value.
    static constexpr const char* kLinkedPreference = "isCurrentAccountLinked";
    static constexpr int kLinkedUnknown = 999;
    static constexpr double kAutoSaveSeconds = 3.0;

    // Starts the auto-save routine. The live records are data's player records; the new-player
    // records are data's newPlayer* records and startRate.
    BackendLoader(Scheduler& scheduler, BackendClient& client, GameData& data, AppEvents& events,
                  Preferences& preferences);
    // Sends the texts when a change is still marked.
    ~BackendLoader();
    BackendLoader(const BackendLoader&) = delete;
    BackendLoader& operator=(const BackendLoader&) = delete;

    // Stores the new-player texts (isCurrentAccountLinked = isManualRegister) and statistics;
    // raises startDataSaved when the texts are stored.
    void SaveStartData(bool isManualRegister);
    // Loads the five texts into the live records (with the tutorial correction), the
    // statistics into UserData, counts the sign-in in "EnterCount", and asks the profile once
    // per installation whether the account has an e-mail login. Raises loginDataLoaded.
    void LoadPlayerData();
    // Clears the mark and sends all five texts in one update.
    void SaveAllOnBackend();

    // A menu screen changed a stored record: the next auto-save check sends the texts.
    void MarkForSave() { isNeedToSave_ = true; }
    bool IsNeedToSave() const { return isNeedToSave_; }

    // Receives the enter count read by LoadPlayerData (the menu's enterCount).
    void SetEnterCountListener(std::function<void(int enterCount)> listener) {
        enterCountListener_ = std::move(listener);
    }

  private:
    void LoadUserData();
    void LoadStatistics();
    void RequestProfileOnce();

    Scheduler& scheduler_;
    BackendClient& client_;
    GameData& data_;
    AppEvents& events_;
    Preferences& preferences_;
    bool isNeedToSave_ = false;
    std::function<void(int)> enterCountListener_;
    RoutineHandle autoSave_;
    // Answers of the client may arrive after this loader is gone; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chess
