#pragma once
// ProfileManager: the profile tab. It shows the player's name and rating and the friends list
// (player friends from the backend's friend leaderboard, then the AI friends of this run), adds
// and removes friends (an AI opponent's name becomes an AI friend without a request), hands an
// invitation to the matchmaking, and holds the options: the display name (16 characters, no AI
// opponent's name), one referral code (three new pieces), the language of the whole app, the
// possible-moves, King-warning and invitation toggles, the sound volume, the e-mail linking,
// the log-out (with a warning first for an account without an e-mail login) and the community
// link. The profile loads once per menu start (startMenu); while it loads, the option
// handlers neither play sounds nor mark the cloud data for saving.
//
// Usage (the app, through the menu scene's builder):
//   auto profile = std::make_unique<ProfileManager>(ui, parts, strings, settings);

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/profile_tab.h"
#include "platform/l10n/string_tables.h"
#include "platform/net/signal.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/ui.h"
#include "profile/friend_block.h"
#include "profile/profile_layout.h"

namespace chess {

struct ProfileSettings {
    std::string communityLink;  // the community chat; empty hides its control
    std::function<void(const std::string& link)> openLink;
    std::function<void(float volume)> setSoundVolume;  // the scene's sound source
    // Friends read by one request (the backend answers at most 100); the list holds more.
    int friendsPage = 100;
};

class ProfileManager : public ProfileTab {
  public:
    // The preference of the chosen language, and its value before any choice.
    static constexpr const char* kLanguagePreference = "language";
    static constexpr const char* kDefaultLanguage = "default";
    // The statistic the friends are ranked by.
    static constexpr const char* kRateStatistic = "Rate";

    ProfileManager(ui::Ui& ui, ProfileTabParts& parts, StringTables& strings,
                   ProfileSettings settings);
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // On startMenu.
    void ProfileInit();
    void OnTabChoosed() override;
    void OnLinkAccountChoosen() override;
    void ShowPlayer() override;
    void OnOptionOpened();

    void LoadFriends();
    void ShowAddFriendBlock();
    void HideAddFriendBlock();
    void AddFriend();
    void HideFriendNameError();
    void RemoveFriend(const std::string& friendID, const std::string& friendName);

    void ShowChangeNameBlock();
    void CancelNameChange();
    void ChangeName();
    void HideChangeNameError();

    void ShowAffiliateCodeBlock();
    void CancelAffiliateCodeEnter();
    void EnterAffiliateCode();
    void HideAffiliateCodeError();

    void ShowLanguageArea();
    void ChangeLanguage(const std::string& language);

    void OnShowPossibleMovesShanges(bool isOn);
    void OnShowKingThreatChanges(bool isOn);
    void OnCanFriendInviteChanges(bool isOn);
    void OnChangeSoundValue(float value);

    void LogOutAccount();
    void LogOutAnyway();
    void LinkAccount();
    void GoToCommunity();
    void InviteFriendToFight(const std::string& friendName);
    void CloseNotification();

    const ProfileNodes& nodes() const { return n_; }
    const std::vector<std::unique_ptr<FriendBlock>>& friendBlocks() const { return blocks_; }
    bool isInit() const { return isInit_; }
    // Friend-list loads answered so far (tests wait on it).
    int friendListLoads() const { return friendListLoads_; }

  private:
    void Wire();
    void PlaySound();
    void MarkForSave();
    void ShowAccountState();
    void RequestFriendsPage(int start, std::vector<FriendLeaderboardEntry> entries);
    void ShowFriends(const std::vector<FriendLeaderboardEntry>& entries);
    void AddBlock(const std::string& name, int rate, const std::string& friendID);
    template <typename F>
    auto Guarded(F f) const;

    ui::Ui& ui_;
    ProfileTabParts& parts_;
    GameData& data_;
    StringTables& strings_;
    ProfileSettings settings_;
    ProfileNodes n_;
    std::vector<std::unique_ptr<FriendBlock>> blocks_;
    bool isInit_ = false;
    int friendListLoads_ = 0;
    int loadGeneration_ = 0;  // a newer load makes the answers of an older one stale
    net::Subscription startMenu_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The profile tab for the menu scene's builder.
std::unique_ptr<ProfileTab> MakeProfileTab(ui::Ui& ui, ProfileTabParts& parts,
                                           StringTables& strings, ProfileSettings settings);

}  // namespace chess
