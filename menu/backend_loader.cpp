#include "menu/backend_loader.h"

#include <algorithm>
#include <vector>

#include "data/saved_texts.h"
#include "platform/log/log.h"

namespace chess {

namespace {

const std::vector<std::string> kLoadedStatistics = {"EnterCount", "Rate", "Wins", "Losses"};

// Logs a failed request; nothing else happens (no retry).
BackendClient::OnError LogError() {
    return [](const BackendError& error) { log::Debug("Error: " + error.GenerateErrorReport()); };
}

// A player who left the menu guide after receiving its piece skips the rest of the guide; one
// who left before that goes back to its start.
TutorialStage CorrectedStage(TutorialStage stored) {
    if (stored > TutorialStage::GetNewPiece)
        return TutorialStage::TutorialPassed;
    if (stored == TutorialStage::NewPieceTab || stored == TutorialStage::GetNewPiece)
        return TutorialStage::TutorialInfo;
    return stored;
}

// A statistic the backend keeps as 64 bits read into an int field, clamped.
int ToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

BackendLoader::BackendLoader(Scheduler& scheduler, BackendClient& client, GameData& data,
                             AppEvents& events, Preferences& preferences)
    : scheduler_(scheduler),
      client_(client),
      data_(data),
      events_(events),
      preferences_(preferences) {
    // Checked at once and then every 3 s: changes made between two checks go in one save.
    autoSave_ = scheduler_.Start(0, [this]() -> std::optional<double> {
        if (isNeedToSave_)
            SaveAllOnBackend();
        return kAutoSaveSeconds;
    });
}

BackendLoader::~BackendLoader() {
    autoSave_.Stop();
    if (isNeedToSave_)
        SaveAllOnBackend();
}

void BackendLoader::SaveAllOnBackend() {
    // Cleared before anything is sent: a change made while the save is on its way is sent by
    // the next check.
    isNeedToSave_ = false;
    // The answers log only, so a save sent as the loader goes away still reports.
    client_.UpdateUserData(
        WriteSavedTexts(LiveRecords(data_)), [] { log::Debug("Data Saved "); }, LogError());
}

void BackendLoader::SaveStartData(bool isManualRegister) {
    SavedRecords records = NewPlayerRecords(data_);
    records.mainData.isCurrentAccountLinked = isManualRegister;
    std::weak_ptr<bool> alive = alive_;
    client_.UpdateUserData(
        WriteSavedTexts(records),
        [this, alive] {
            if (!alive.expired())
                events_.startDataSaved.Raise();
        },
        LogError());
    // A new account may set these four to their new-player values, nothing else.
    client_.UpdatePlayerStatistics(
        {{"Rate", data_.startRate}, {"EnterCount", 1}, {"Wins", 0}, {"Losses", 0}},
        [] { log::Debug("PlayerStatistics"); }, LogError());
}

void BackendLoader::LoadPlayerData() {
    LoadUserData();
    LoadStatistics();
    RequestProfileOnce();
}

void BackendLoader::LoadUserData() {
    std::weak_ptr<bool> alive = alive_;
    client_.GetUserData(
        [this, alive](const BackendClient::UserDataMap& texts) {
            if (alive.expired())
                return;
            // All five are read before any record changes: one unreadable text keeps them all.
            std::string failure;
            auto records = ReadSavedTexts(texts, failure);
            if (!records) {
                log::Debug("Error: " + failure);
                return;
            }
            records->mainData.tutorialStage = CorrectedStage(records->mainData.tutorialStage);
            StoreLiveRecords(std::move(*records), data_);
            events_.loginDataLoaded.Raise();
            log::Debug("User Data Loaded");
        },
        LogError());
}

void BackendLoader::LoadStatistics() {
    std::weak_ptr<bool> alive = alive_;
    client_.GetPlayerStatistics(
        kLoadedStatistics,
        [this, alive](const std::vector<StatisticValue>& statistics) {
            if (alive.expired())
                return;
            int64_t enterCount = 0;  // an absent count is 0
            for (const StatisticValue& s : statistics) {
                if (s.name == "Rate")
                    data_.userData.rate = ToInt(s.value);
                else if (s.name == "Wins")
                    data_.userData.wins = ToInt(s.value);
                else if (s.name == "Losses")
                    data_.userData.losses = ToInt(s.value);
                else if (s.name == "EnterCount")
                    enterCount = s.value;
            }
            if (enterCountListener_)
                enterCountListener_(ToInt(enterCount));
            client_.UpdatePlayerStatistics(
                {{"EnterCount", enterCount + 1}}, [] { log::Debug("EnterCount updated"); },
                LogError());
        },
        LogError());
}

void BackendLoader::RequestProfileOnce() {
    if (preferences_.GetInt(kLinkedPreference, kLinkedUnknown) != kLinkedUnknown)
        return;
    std::weak_ptr<bool> alive = alive_;
    client_.GetPlayerProfile(
        data_.userData.backendId,
        [this, alive](const PlayerProfile& profile) {
            if (alive.expired())
                return;
            // Without linked accounts the preference stays unwritten: asked again next time.
            if (profile.linkedAccounts.empty())
                return;
            preferences_.SetInt(kLinkedPreference,
                                profile.linkedAccounts.front().email.empty() ? 0 : 1);
        },
        LogError());
}

}  // namespace chess
