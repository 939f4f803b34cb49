/*
 * Runs the profile tab: it builds the nodes, wires their handlers and loads the player's data into
 * them when the startMenu event comes. Handlers change the shared data and either mark it for
 * saving or call the backend, whose answers update the nodes later. Those answers pass through
 * Guarded, which drops them once the manager is gone, and friend lists also carry a generation
 * number, so that a newer load replaces an older one. While isInit_ is set, the setting handlers
 * and the click sound stay quiet, so loading does not look like input from the player. In the
 * options, the button list takes turns with the name block, the referral block and the log-out
 * warning.
 */
#include "profile/profile_manager.h"

#include <algorithm>

#include "menu/call_hook.h"
#include "platform/l10n/locales.h"
#include "platform/log/log.h"
#include "profile/profile_rules.h"

namespace chess {

namespace {

void LogError(const BackendError& error) {
    log::Debug("Error: " + error.GenerateErrorReport());
}

// The node must be a text input. The result refers to the live value, so callers copy it before
// they do anything that may change the field.
const std::string& Typed(const ui::Node* input) {
    return input->textInput->value;
}

}  // namespace

// Wraps a callback for any number of arguments. It holds only a weak pointer to alive_, so a
// waiting request does not keep the manager alive, and f, with the this it captured, is not
// touched after the manager's end. The definition has to stay above its callers, because the auto
// return type must be known where it is used.
template <typename F>
auto ProfileManager::Guarded(F f) const {
    // Backend answers outlive the scene; a closed scene's profile hears none of them.
    return [alive = std::weak_ptr<bool>(alive_), f = std::move(f)](const auto&... args) {
        if (alive.lock())
            f(args...);
    };
}

ProfileManager::ProfileManager(ui::Ui& ui, ProfileTabParts& parts, StringTables& strings,
                               ProfileSettings settings)
    : ui_(ui),
      parts_(parts),
      data_(parts.data),
      strings_(strings),
      settings_(std::move(settings)),
      n_(BuildProfileScreen(ui, parts.area)) {
    // Wired before the subscription, so the handlers are in place when the event starts
    // ProfileInit.
    Wire();
    startMenu_ = parts.events.startMenu.Subscribe([this] { ProfileInit(); });
}

void ProfileManager::Wire() {
    n_.addFriendButton->OnClick([this] { ShowAddFriendBlock(); });
    n_.addFriendConfirm->OnClick([this] { AddFriend(); });
    n_.addFriendCancel->OnClick([this] { HideAddFriendBlock(); });
    n_.friendNameErrorMessage->OnClick([this] { HideFriendNameError(); });
    n_.optionsButton->OnClick([this] { OnOptionOpened(); });
    n_.optionsClose->OnClick([this] {
        PlaySound();
        OnTabChoosed();
    });
    n_.changeNameButton->OnClick([this] { ShowChangeNameBlock(); });
    n_.changeNameConfirm->OnClick([this] { ChangeName(); });
    n_.changeNameCancel->OnClick([this] { CancelNameChange(); });
    n_.nameErrorMessage->OnClick([this] { HideChangeNameError(); });
    n_.affiliateCodeButton->OnClick([this] { ShowAffiliateCodeBlock(); });
    n_.affiliateCodeConfirm->OnClick([this] { EnterAffiliateCode(); });
    n_.affiliateCodeCancel->OnClick([this] { CancelAffiliateCodeEnter(); });
    n_.affiliateCodeErrorMessage->OnClick([this] { HideAffiliateCodeError(); });
    n_.languageButton->OnClick([this] { ShowLanguageArea(); });
    for (size_t i = 0; i < n_.languageButtons.size(); ++i) {
        // The buttons were added in the order of kLocales, so one index serves both. Each handler
        // keeps its own copy of the code.
        const std::string code(kLocales.at(i).code);
        n_.languageButtons[i]->OnClick([this, code] { ChangeLanguage(code); });
    }
    n_.isShowPossibleMoves->toggle->onValueChanged.Add(
        [this](bool isOn) { OnShowPossibleMovesShanges(isOn); });
    n_.isShowKingThreat->toggle->onValueChanged.Add(
        [this](bool isOn) { OnShowKingThreatChanges(isOn); });
    n_.isInviteToFightAvailable->toggle->onValueChanged.Add(
        [this](bool isOn) { OnCanFriendInviteChanges(isOn); });
    n_.soundSlider->slider->onValueChanged.Add([this](float value) { OnChangeSoundValue(value); });
    n_.createAccountButton->OnClick([this] { LinkAccount(); });
    n_.communityButton->OnClick([this] { GoToCommunity(); });
    n_.logOutButton->OnClick([this] { LogOutAccount(); });
    n_.logOutAlarmLink->OnClick([this] { LinkAccount(); });
    n_.logOutAlarmAnyway->OnClick([this] { LogOutAnyway(); });
    n_.logOutAlarmCancel->OnClick([this] {
        PlaySound();
        n_.logOutAlarm->SetActive(false);
        n_.optionButtons->SetActive(true);
    });
    n_.fightFriendClose->OnClick([this] { CloseNotification(); });
}

void ProfileManager::PlaySound() {
    // ProfileInit may call ChangeLanguage, which plays the click; this check keeps loading silent.
    if (!isInit_)
        Call(parts_.playMainButtonSound);
}

void ProfileManager::MarkForSave() {
    Call(parts_.markForSave);
}

// ---- Loading

void ProfileManager::ProfileInit() {
    // Step 1: the handlers below ignore what loading changes.
    isInit_ = true;
    // The name label must be filled before the friends are shown: ShowFriends reads it to
    // recognise the player's own entry.
    ShowPlayer();
    // Step 2.
    LoadFriends();
    // Step 3: the sound, the slider and the toggles.
    const MainData& main = data_.mainData;
    if (settings_.setSoundVolume)
        settings_.setSoundVolume(main.soundVolume);
    n_.soundSlider->slider->value = main.soundVolume;
    n_.isShowPossibleMoves->toggle->isOn = main.isShowPossibleMoves;
    n_.isInviteToFightAvailable->toggle->isOn = main.isFriendCanInviteToFight;
    // With no preference name the toggle is on and hidden, and nothing is read. With a name but no
    // stored value, the default of 1 also gives on.
    n_.isShowKingThreat->toggle->isOn =
        parts_.kingThreatPreference.empty() ||
        parts_.preferences.GetInt(parts_.kingThreatPreference, 1) != 0;
    n_.isShowKingThreat->SetActive(!parts_.kingThreatPreference.empty());
    // Step 4.
    const std::string language =
        parts_.preferences.GetString(kLanguagePreference, kDefaultLanguage);
    // For the default language the string tables stay as they are. Any other one takes the same
    // path as a tap on its button.
    if (language != kDefaultLanguage)
        ChangeLanguage(language);
    // Step 5.
    ShowAccountState();
    // Offered only while no code is stored, as a second one would be refused.
    n_.affiliateCodeButton->SetActive(main.affiliateCode.empty());
    n_.communityButton->SetActive(!settings_.communityLink.empty());
    // Step 6.
    isInit_ = false;
}

void ProfileManager::ShowPlayer() {
    n_.playerName->SetText(data_.userData.displayName);
    n_.rateAmount->text->args = {std::to_string(data_.userData.rate)};
    n_.winsAmount->text->args = {std::to_string(data_.userData.wins)};
    n_.lossesAmount->text->args = {std::to_string(data_.userData.losses)};
}

// Brings the tab back to its plain view. Blocks left open inside the options, such as the name
// block after a successful change, keep their state here and are reset by OnOptionOpened.
void ProfileManager::OnTabChoosed() {
    n_.optionsArea->SetActive(false);
    n_.addFriendsBlock->SetActive(false);
    n_.addFriendButton->SetActive(true);
}

// Resets every part of the options, so they open on the button list whatever was showing when they
// were closed.
void ProfileManager::OnOptionOpened() {
    n_.optionsArea->SetActive(true);
    n_.languageArea->SetActive(false);
    n_.logOutAlarm->SetActive(false);
    n_.changeNameBlock->SetActive(false);
    n_.affiliateCodeBlock->SetActive(false);
    n_.optionButtons->SetActive(true);
}

// Returns from the log-out warning to the buttons and reads the linked state again, which hides
// the create-account button once the account is linked.
void ProfileManager::OnLinkAccountChoosen() {
    n_.logOutAlarm->SetActive(false);
    ShowAccountState();
    n_.optionButtons->SetActive(true);
}

void ProfileManager::ShowAccountState() {
    const bool linked = data_.mainData.isCurrentAccountLinked;
    n_.accountState->SetKey(linked ? "Menu_AccountMail" : "Menu_AccountDevice");
    n_.createAccountButton->SetActive(!linked);
}

// ---- Friends

void ProfileManager::LoadFriends() {
    // Makes the answers of every earlier load stale. If load 1 still waits for a page when a new
    // friend starts load 2, that page comes back with generation 1, finds 2 and is dropped.
    ++loadGeneration_;
    RequestFriendsPage(0, {});
}

void ProfileManager::RequestFriendsPage(int start, std::vector<FriendLeaderboardEntry> entries) {
    // The list holds more friends than one answer does: the pages are read one after another.
    const int generation = loadGeneration_;
    // A full page means there may be more. With pages of 100 and 250 entries the starts are 0, 100
    // and 200, and the 50 entries of the last page end the reading; with exactly 200 entries a
    // third, empty page ends it. The page size must be above zero, or an empty page would count as
    // full.
    parts_.backend.GetFriendLeaderboard(
        kRateStatistic, start, settings_.friendsPage,
        Guarded([this, start, generation,
                 entries = std::move(entries)](const std::vector<FriendLeaderboardEntry>& page) {
            if (generation != loadGeneration_)
                return;
            // The captured entries are const inside the lambda, so the pages read so far are
            // copied before the new one is appended.
            std::vector<FriendLeaderboardEntry> all = entries;
            all.insert(all.end(), page.begin(), page.end());
            if (static_cast<int>(page.size()) == settings_.friendsPage)
                RequestFriendsPage(start + settings_.friendsPage, std::move(all));
            else
                ShowFriends(all);
        }),
        Guarded([this, generation](const BackendError& error) {
            // A failed load leaves the list on screen as it was and drops the pages already read.
            // It still counts as a finished load, unless a newer one has replaced it.
            LogError(error);
            if (generation == loadGeneration_)
                ++friendListLoads_;
        }));
}

void ProfileManager::ShowFriends(const std::vector<FriendLeaderboardEntry>& entries) {
    ui::Node& content = *n_.friendsListContent;
    // Going from the last child to the first keeps the remaining indexes valid. The nodes go
    // before blocks_, because their click handlers point into the blocks.
    for (size_t i = content.ChildCount(); i > 0; --i)
        content.Child(i - 1).Destroy();
    blocks_.clear();
    for (const FriendLeaderboardEntry& entry : entries) {
        if (IsOwnLeaderboardEntry(entry.displayName, n_.playerName->text->text,
                                  data_.userData.entityId))
            continue;
        AddBlock(entry.displayName, static_cast<int>(entry.value), entry.accountId);
    }
    for (const std::string& name : data_.aiFriends.aiFriends) {
        // An AI friend whose name has no entry in aiNames is listed with a rating of 0. All AI
        // friends share one id, so only the name tells them apart.
        const int* rate = data_.aiNames.aiNames.get(name);
        AddBlock(name, rate ? *rate : 0, FriendBlock::kAIFriendID);
    }
    ++friendListLoads_;
}

void ProfileManager::AddBlock(const std::string& name, int rate, const std::string& friendID) {
    // The number is the row's place in the list and starts at 0 again with each load, because
    // ShowFriends clears blocks_ first.
    ui::Node& node = ui_.Instantiate(kFriendBlockTemplate, *n_.friendsListContent,
                                     "Friend" + std::to_string(blocks_.size()));
    FriendBlockLinks links;
    links.playButtonSound = [this] { PlaySound(); };
    links.removeFriend = [this](const std::string& id, const std::string& friendName) {
        RemoveFriend(id, friendName);
    };
    links.inviteFriendToFight = [this](const std::string& friendName) {
        InviteFriendToFight(friendName);
    };
    // Held by pointer, so a block keeps its address when the vector grows; the handlers it set on
    // its nodes depend on that.
    blocks_.push_back(
        std::make_unique<FriendBlock>(FriendBlockNodesOf(node), name, rate, friendID, links));
}

void ProfileManager::ShowAddFriendBlock() {
    PlaySound();
    n_.addFriendsBlock->SetActive(true);
    n_.addFriendButton->SetActive(false);
    n_.friendNameErrorMessage->SetActive(false);
}

void ProfileManager::HideAddFriendBlock() {
    PlaySound();
    n_.addFriendsBlock->SetActive(false);
    n_.addFriendButton->SetActive(true);
}

void ProfileManager::HideFriendNameError() {
    n_.friendNameErrorMessage->SetActive(false);
}

void ProfileManager::AddFriend() {
    PlaySound();
    const std::string name = Typed(n_.friendDisplayName);
    std::vector<std::string>& aiFriends = data_.aiFriends.aiFriends;
    // Step 1: an AI friend already listed.
    if (std::find(aiFriends.begin(), aiFriends.end(), name) != aiFriends.end())
        return;
    // Step 2: an AI opponent's name, kept in this run's record only.
    if (IsAIName(name, data_.aiNames)) {
        // The backend hears nothing of an AI friend. The reload draws the list again, and
        // ShowFriends appends the AI names after the players.
        aiFriends.push_back(name);
        LoadFriends();
        return;
    }
    if (name.empty()) {
        n_.friendNameErrorMessage->SetActive(true);
        return;
    }
    // Step 3: a player, by the display name.
    parts_.backend.AddFriend(name, Guarded([this] {
                                 // The block folds only after the backend has accepted the name;
                                 // on an error it stays open with the message, so the name can be
                                 // corrected.
                                 log::Debug("Friend added successfully");
                                 LoadFriends();
                                 n_.addFriendsBlock->SetActive(false);
                                 n_.addFriendButton->SetActive(true);
                             }),
                             Guarded([this](const BackendError& error) {
                                 n_.friendNameErrorMessage->SetActive(true);
                                 LogError(error);
                             }));
}

// An AI friend is taken out by name and the list reloaded at once. For a player the row stays
// until the backend confirms; a failure is only logged.
void ProfileManager::RemoveFriend(const std::string& friendID, const std::string& friendName) {
    if (friendID == FriendBlock::kAIFriendID) {
        std::vector<std::string>& aiFriends = data_.aiFriends.aiFriends;
        aiFriends.erase(std::remove(aiFriends.begin(), aiFriends.end(), friendName),
                        aiFriends.end());
        LoadFriends();
        return;
    }
    parts_.backend.RemoveFriend(friendID, Guarded([this] {
                                    log::Debug("Friend removed");
                                    LoadFriends();
                                }),
                                Guarded(LogError));
}

void ProfileManager::InviteFriendToFight(const std::string& friendName) {
    if (!parts_.inviteFriend) {
        log::Debug("Friend invitations are not available");
        return;
    }
    // The friend's name becomes the argument of the notice's text. The notice appears as soon as
    // the hook exists and does not wait for an outcome.
    n_.fightFriendText->text->args = {friendName};
    n_.fightFriendNotification->SetActive(true);
    parts_.inviteFriend(friendName);
}

void ProfileManager::CloseNotification() {
    n_.fightFriendNotification->SetActive(false);
}

// ---- Display name

void ProfileManager::ShowChangeNameBlock() {
    PlaySound();
    // Each opening starts with an empty field and no old error.
    n_.inputNewName->textInput->value.clear();
    n_.changeNameBlock->SetActive(true);
    n_.nameErrorMessage->SetActive(false);
    n_.optionButtons->SetActive(false);
}

void ProfileManager::CancelNameChange() {
    PlaySound();
    n_.changeNameBlock->SetActive(false);
    n_.optionButtons->SetActive(true);
}

void ProfileManager::HideChangeNameError() {
    n_.nameErrorMessage->SetActive(false);
}

void ProfileManager::ChangeName() {
    PlaySound();
    const std::string name = Typed(n_.inputNewName);
    // Step 1: refused without a request.
    if (!IsAllowedDisplayName(name, data_.aiNames)) {
        n_.nameErrorMessage->SetActive(true);
        return;
    }
    // Step 2.
    parts_.backend.UpdateDisplayName(name, Guarded([this, name] {
                                         // The label and the stored name change only after the
                                         // backend has accepted the name, so a refusal leaves the
                                         // old one in both. The name is captured by value, since
                                         // the answer comes after ChangeName has returned.
                                         log::Debug("Name updated successfully");
                                         n_.playerName->SetText(name);
                                         data_.userData.displayName = name;
                                         // Called after userData holds the new name, so a listener
                                         // that reads it there finds the new one.
                                         Call(parts_.displayNameChanged);
                                         OnTabChoosed();
                                     }),
                                     Guarded([this](const BackendError& error) {
                                         n_.nameErrorMessage->SetActive(true);
                                         LogError(error);
                                     }));
}

// ---- Referral code

void ProfileManager::ShowAffiliateCodeBlock() {
    PlaySound();
    n_.inputAffiliateCode->textInput->value.clear();
    n_.affiliateCodeBlock->SetActive(true);
    n_.affiliateCodeErrorMessage->SetActive(false);
    n_.optionButtons->SetActive(false);
}

void ProfileManager::CancelAffiliateCodeEnter() {
    PlaySound();
    n_.affiliateCodeBlock->SetActive(false);
    n_.optionButtons->SetActive(true);
}

void ProfileManager::HideAffiliateCodeError() {
    n_.affiliateCodeErrorMessage->SetActive(false);
}

void ProfileManager::EnterAffiliateCode() {
    PlaySound();
    const std::string code = Typed(n_.inputAffiliateCode);
    // One code per account: a stored code refuses every further one.
    if (!data_.mainData.affiliateCode.empty() || !IsAffiliateCode(code, data_.affiliateCodes)) {
        n_.affiliateCodeErrorMessage->SetActive(true);
        return;
    }
    // Stored before the save is called, so that the save can include it; from here on the check
    // above refuses any further code.
    data_.mainData.affiliateCode = code;
    // The reward: three new pieces, the first drawn now and two more as each reveal closes.
    if (parts_.drawNewPieces)
        parts_.drawNewPieces(2);
    Call(parts_.saveAllOnBackend);
    n_.affiliateCodeBlock->SetActive(false);
    n_.affiliateCodeButton->SetActive(false);
    n_.optionButtons->SetActive(true);
}

// ---- Language

void ProfileManager::ShowLanguageArea() {
    PlaySound();
    n_.languageArea->SetActive(true);
}

void ProfileManager::ChangeLanguage(const std::string& language) {
    PlaySound();
    // Every label reads its key from the selected tables, so the whole app follows at once.
    if (const auto position = LocalePosition(language)) {
        // A code without a locale changes neither the tables nor the preference; the area below
        // still closes.
        strings_.SelectLocale(*position);
        parts_.preferences.SetString(kLanguagePreference, language);
    }
    n_.languageArea->SetActive(false);
}

// ---- Options

void ProfileManager::OnShowPossibleMovesShanges(bool isOn) {
    // Without this check, a value set by ProfileInit could come back here as a change and mark the
    // data for saving.
    if (isInit_)
        return;
    PlaySound();
    data_.mainData.isShowPossibleMoves = isOn;
    MarkForSave();
}

void ProfileManager::OnShowKingThreatChanges(bool isOn) {
    if (isInit_ || parts_.kingThreatPreference.empty())
        return;
    PlaySound();
    // A setting of this device, not of the account: it is not part of the cloud save.
    parts_.preferences.SetInt(parts_.kingThreatPreference, isOn ? 1 : 0);
}

void ProfileManager::OnCanFriendInviteChanges(bool isOn) {
    if (isInit_)
        return;
    PlaySound();
    data_.mainData.isFriendCanInviteToFight = isOn;
    MarkForSave();
}

void ProfileManager::OnChangeSoundValue(float value) {
    if (isInit_)
        return;
    // No click while the slider is dragged: the new volume is heard at the next sound.
    if (settings_.setSoundVolume)
        settings_.setSoundVolume(value);
    data_.mainData.soundVolume = value;
    MarkForSave();
}

// ---- Account

void ProfileManager::LogOutAccount() {
    // A linked account is logged out at once. An unlinked one gets the warning first, which offers
    // linking, logging out all the same, or going back.
    if (data_.mainData.isCurrentAccountLinked) {
        Call(parts_.logOutAnyway);
        return;
    }
    PlaySound();
    n_.logOutAlarm->SetActive(true);
    n_.optionButtons->SetActive(false);
}

void ProfileManager::LogOutAnyway() {
    PlaySound();
    n_.logOutAlarm->SetActive(false);
    // The buttons are put back before the hook runs, so the options do not stay on the warning.
    n_.optionButtons->SetActive(true);
    Call(parts_.logOutAnyway);
}

// Serves both the options' button and the warning's. It leaves the warning in place;
// OnLinkAccountChoosen takes it down.
void ProfileManager::LinkAccount() {
    PlaySound();
    Call(parts_.loadLinkMailRegime);
}

void ProfileManager::GoToCommunity() {
    PlaySound();
    if (settings_.openLink && !settings_.communityLink.empty())
        settings_.openLink(settings_.communityLink);
}

// Hands the manager out as a ProfileTab, so callers need not know the class. The settings are
// moved in; the other arguments are passed on by reference.
std::unique_ptr<ProfileTab> MakeProfileTab(ui::Ui& ui, ProfileTabParts& parts,
                                           StringTables& strings, ProfileSettings settings) {
    return std::make_unique<ProfileManager>(ui, parts, strings, std::move(settings));
}

}  // namespace chess
