// ProfileManager headless against a real chess-backend: loading without sounds or saves, the
// friends list (the own entry under both names left out, AI friends without requests,
// removing), the display name's length and AI names, the referral code (letter case, a used
// one, the reward and the save read back from the store), the language by code, the options
// and the log-out's warning.
#include "profile/profile_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/default_balance.h"
#include "data/main_data_text.h"
#include "menu/backend_loader.h"
#include "menu/tests/menu_backend.h"
#include "menu/tests/menu_test_rig.h"
#include "platform/log/log.h"
#include "profile/profile_rules.h"

namespace chess {
namespace {

constexpr const char* kKingThreat = "showKingThreat";

class ProfileManagerTest : public ::testing::Test {
  protected:
    ProfileManagerTest() {
        const auto error = ApplyDefaultBalanceTables(AssetsDirectory(), r_.data);
        EXPECT_FALSE(error) << *error;
        strings_.emplace(std::vector<StringTables::Table>(kLocales.size()));
        r_.ui.SetStrings(&*strings_);
        area_ = &r_.ui.Root().AddChild("ProfileArea").Stretch();
        // The shipped content lists AI friends; these tests start without any.
        r_.data.aiFriends.aiFriends.clear();
    }

    // Waits for a request's answer; answers its error report (empty on success).
    template <typename Start>
    std::string Await(Start start) {
        return test::AwaitAnswer(r_.scheduler, start);
    }

    // The player: a device account with a name and a rating, signed in on the rig's client.
    void SignIn(const std::string& name, int rate) {
        ASSERT_EQ(Await([&](auto ok, auto fail) {
                      r_.backend.LoginWithDeviceId("profile-player", true, ok, fail);
                  }),
                  "");
        SetNameAndRate(r_.backend, name, rate);
        r_.data.userData.entityId = r_.backend.EntityId();
        r_.data.userData.backendId = r_.backend.AccountId();
        r_.data.userData.displayName = name;
        r_.data.userData.rate = rate;
    }

    void SetName(BackendClient& client, const std::string& name) {
        ASSERT_EQ(Await([&](auto ok, auto fail) { client.UpdateDisplayName(name, ok, fail); }), "");
    }

    // The rating is the server's to write.
    void SetNameAndRate(BackendClient& client, const std::string& name, int rate) {
        SetName(client, name);
        ASSERT_EQ(Await([&](auto ok, auto fail) {
                      server_.ServerUpdatePlayerStatistics(client.AccountId(), {{"Rate", rate}}, ok,
                                                           fail);
                  }),
                  "");
    }

    // Another player with a name and a rating; answers its account id.
    std::string MakePlayer(const std::string& name, int rate) {
        others_.push_back(std::make_unique<BackendClient>(
            r_.scheduler,
            BackendClientSettings{r_.process.Url(), backend_defaults::kTitleId, {}, 15}));
        BackendClient& client = *others_.back();
        EXPECT_EQ(Await([&](auto ok, auto fail) {
                      client.LoginWithDeviceId("profile-" + name, true, ok, fail);
                  }),
                  "");
        SetNameAndRate(client, name, rate);
        return client.AccountId();
    }

    void Build() {
        parts_.emplace(*area_, r_.data, r_.events, r_.backend, r_.prefs, r_.scheduler);
        parts_->playMainButtonSound = [this] { ++sounds_; };
        parts_->markForSave = [this] { ++marks_; };
        parts_->saveAllOnBackend = [this] {
            ++saves_;
            if (cloud_)
                cloud_->SaveAllOnBackend();
        };
        parts_->loadLinkMailRegime = [this] { ++linkings_; };
        parts_->logOutAnyway = [this] { ++logOuts_; };
        parts_->displayNameChanged = [this] { ++renamed_; };
        parts_->drawNewPieces = [this](int further) { draws_.push_back(further); };
        parts_->inviteFriend = [this](const std::string& name) { invited_.push_back(name); };
        parts_->kingThreatPreference = kKingThreat;
        ProfileSettings settings;
        settings.communityLink = "https://community.invalid/chess";
        settings.openLink = [this](const std::string& link) { opened_.push_back(link); };
        settings.setSoundVolume = [this](float volume) { volume_ = volume; };
        settings.friendsPage = friendsPage_;
        profile_.emplace(r_.ui, *parts_, *strings_, settings);
    }

    // Builds the profile, raises startMenu and waits for the friends list.
    void Start() {
        Build();
        r_.events.startMenu.Raise();
        WaitForFriends(1);
    }

    void WaitForFriends(int loads) {
        r_.RunUntil([&] { return profile_->friendListLoads() >= loads; });
        r_.ui.UpdateLayout();
    }

    void Tap(ui::Node* control) {
        r_.ui.UpdateLayout();
        ASSERT_TRUE(control->IsActiveInHierarchy()) << control->name;
        r_.ui.Tap(control->WorldRect().Center());
    }
    void Type(ui::Node* input, const std::string& text) { input->textInput->value = text; }
    bool Shown(const ui::Node* node) const { return node->IsActiveInHierarchy(); }
    // A log line that starts with this text.
    bool Logged(std::string_view start) const {
        for (const std::string& line : log_.Lines())
            if (line.starts_with(start))
                return true;
        return false;
    }
    const ProfileNodes& n() const { return profile_->nodes(); }

    // The listed friends, as "name rate id".
    std::vector<std::string> Listed() const {
        std::vector<std::string> rows;
        for (const auto& block : profile_->friendBlocks())
            rows.push_back(block->nodes().friendName->DisplayedText() + " " +
                           block->nodes().friendRate->DisplayedText() + " " + block->friendID());
        return rows;
    }

    std::optional<std::string> StoredDisplayName() {
        std::optional<std::string> name;
        EXPECT_EQ(Await([&](auto ok, auto fail) {
                      r_.backend.GetPlayerProfile(
                          r_.backend.AccountId(),
                          [&, ok](const PlayerProfile& p) {
                              name = p.displayName;
                              ok();
                          },
                          fail);
                  }),
                  "");
        return name;
    }

    test::MenuBackendRig r_;
    BackendClient server_{
        r_.scheduler,
        {r_.process.Url(), backend_defaults::kTitleId, backend_defaults::kDeveloperSecretKey, 15}};
    log::LogCapture log_;
    std::optional<StringTables> strings_;
    ui::Node* area_ = nullptr;
    std::vector<std::unique_ptr<BackendClient>> others_;
    std::optional<ProfileTabParts> parts_;
    std::optional<BackendLoader> cloud_;
    std::optional<ProfileManager> profile_;
    int sounds_ = 0, marks_ = 0, saves_ = 0, linkings_ = 0, logOuts_ = 0, renamed_ = 0;
    std::vector<int> draws_;
    std::vector<std::string> invited_, opened_;
    float volume_ = -1;
    int friendsPage_ = 100;
};

TEST_F(ProfileManagerTest, LoadingShowsTheStoredValuesWithoutSoundsOrSaves) {
    SignIn("Ada", 1234);
    r_.data.mainData.soundVolume = 0.25f;
    r_.data.mainData.isShowPossibleMoves = false;
    r_.data.mainData.isFriendCanInviteToFight = false;
    r_.data.mainData.isCurrentAccountLinked = true;
    r_.data.mainData.affiliateCode = "WELCOME";
    r_.prefs.SetString("language", "ja");
    r_.prefs.SetInt(kKingThreat, 0);
    Start();

    EXPECT_EQ(sounds_, 0);
    EXPECT_EQ(marks_, 0);
    EXPECT_EQ(saves_, 0);
    EXPECT_FALSE(profile_->isInit());
    EXPECT_EQ(n().playerName->DisplayedText(), "Ada");
    EXPECT_EQ(n().rateAmount->text->args, std::vector<std::string>{"1234"});
    EXPECT_FLOAT_EQ(volume_, 0.25f);
    EXPECT_FLOAT_EQ(n().soundSlider->slider->value, 0.25f);
    EXPECT_FALSE(n().isShowPossibleMoves->toggle->isOn);
    EXPECT_FALSE(n().isInviteToFightAvailable->toggle->isOn);
    EXPECT_FALSE(n().isShowKingThreat->toggle->isOn);
    EXPECT_EQ(strings_->SelectedPosition(), 8u);
    // A linked account with a redeemed code is offered neither the linking nor a code.
    EXPECT_FALSE(n().createAccountButton->active);
    EXPECT_FALSE(n().affiliateCodeButton->active);
}

TEST_F(ProfileManagerTest, TheStoredLanguageSelectsItsLocalePositionAndDefaultLeavesTheLocale) {
    struct Case {
        const char* stored;  // nullptr: no preference at all
        size_t expected;
    };
    // The locale the localization settings chose before the profile loads.
    constexpr size_t kChosenBefore = 4;
    for (const Case& c :
         {Case{nullptr, kChosenBefore}, Case{"default", kChosenBefore}, Case{"ja", 8},
          Case{"ar", 0}, Case{"es", 12}, Case{"xx", kChosenBefore}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        profile_.reset();
        area_->DestroyChildren();
        if (c.stored)
            r_.prefs.SetString("language", c.stored);
        else
            r_.prefs.DeleteKey("language");
        strings_->SelectLocale(kChosenBefore);
        Build();
        profile_->ProfileInit();
        EXPECT_EQ(strings_->SelectedPosition(), c.expected);
        EXPECT_EQ(sounds_, 0);
    }
}

TEST_F(ProfileManagerTest, ALanguageControlSwitchesTheLocaleAndStoresItsCode) {
    SignIn("Ada", 1200);
    Start();
    const uint64_t revision = strings_->Revision();
    Tap(n().optionsButton);
    Tap(n().languageButton);
    EXPECT_TRUE(Shown(n().languageArea));
    Tap(n().languageButtons.at(3));  // French
    EXPECT_EQ(strings_->SelectedPosition(), 3u);
    EXPECT_GT(strings_->Revision(), revision);  // every label reads the new tables
    EXPECT_EQ(r_.prefs.GetString("language", ""), "fr");
    EXPECT_FALSE(Shown(n().languageArea));
    EXPECT_EQ(sounds_, 2);  // the language button and the choice; opening options is silent

    // A code outside the table changes nothing but still closes the choice.
    profile_->ShowLanguageArea();
    profile_->ChangeLanguage("xx");
    EXPECT_EQ(strings_->SelectedPosition(), 3u);
    EXPECT_EQ(r_.prefs.GetString("language", ""), "fr");
    EXPECT_FALSE(Shown(n().languageArea));
}

TEST_F(ProfileManagerTest, TheOwnEntryIsNeverListedUnderEitherName) {
    SignIn("Ada", 1500);
    MakePlayer("Bob", 1300);
    MakePlayer("Cleo", 1700);
    for (const char* name : {"Bob", "Cleo"})
        ASSERT_EQ(Await([&](auto ok, auto fail) { r_.backend.AddFriend(name, ok, fail); }), "");

    // Under the name shown.
    Start();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Cleo 1700 " + others_[1]->AccountId(),
                                                  "Bob 1300 " + others_[0]->AccountId()}));

    // Under the default name while another name is shown (a rename not stored yet).
    SetName(r_.backend, "Player" + r_.backend.EntityId());
    r_.data.userData.displayName = "Ada";
    profile_->ProfileInit();
    WaitForFriends(2);
    EXPECT_EQ(Listed().size(), 2u);
    for (const std::string& row : Listed())
        EXPECT_EQ(row.find("Player"), std::string::npos) << row;
}

TEST_F(ProfileManagerTest, FriendsBeyondOneAnswerAreReadPageByPage) {
    SignIn("Ada", 1500);
    // Five friends and the own entry, two to a page: three full pages, then an empty one.
    friendsPage_ = 2;
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Friend" + std::to_string(i);
        const int rate = 1400 - 10 * i;
        const std::string id = MakePlayer(name, rate);
        ASSERT_EQ(Await([&](auto ok, auto fail) { r_.backend.AddFriend(name, ok, fail); }), "");
        expected.push_back(name + " " + std::to_string(rate) + " " + id);
    }
    Start();
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(profile_->friendListLoads(), 1);
}

TEST_F(ProfileManagerTest, PlayerFriendsAreAddedAndRemovedThroughTheBackend) {
    SignIn("Ada", 1500);
    const std::string bob = MakePlayer("Bob", 1300);
    Start();
    EXPECT_TRUE(Listed().empty());

    Tap(n().addFriendButton);
    EXPECT_TRUE(Shown(n().addFriendsBlock));
    EXPECT_FALSE(Shown(n().addFriendButton));
    // A name nobody has: the error, and the block stays open.
    Type(n().friendDisplayName, "Nobody");
    Tap(n().addFriendConfirm);
    r_.RunUntil([&] { return n().friendNameErrorMessage->active; });
    EXPECT_TRUE(Logged("Error: PlayerNotFound"));
    Tap(n().friendNameErrorMessage);
    EXPECT_FALSE(Shown(n().friendNameErrorMessage));

    Type(n().friendDisplayName, "Bob");
    Tap(n().addFriendConfirm);
    WaitForFriends(2);
    EXPECT_TRUE(log_.Contains("Friend added successfully"));
    EXPECT_EQ(Listed(), std::vector<std::string>{"Bob 1300 " + bob});
    EXPECT_FALSE(Shown(n().addFriendsBlock));
    EXPECT_TRUE(Shown(n().addFriendButton));

    // The block's actions: shown by a tap on the row, then the removal.
    const FriendBlockNodes block = profile_->friendBlocks().at(0)->nodes();
    EXPECT_FALSE(Shown(block.extraFunctional));
    Tap(block.row);
    EXPECT_TRUE(Shown(block.extraFunctional));
    Tap(block.removeButton);
    WaitForFriends(3);
    EXPECT_TRUE(log_.Contains("Friend removed"));
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ProfileManagerTest, AnAIOpponentsNameBecomesAnAIFriendWithoutARequest) {
    SignIn("Ada", 1500);
    Start();
    const std::string ai = r_.data.aiNames.aiNames.begin()->first;
    const int aiRate = r_.data.aiNames.aiNames.begin()->second;
    Tap(n().addFriendButton);
    Type(n().friendDisplayName, ai);
    Tap(n().addFriendConfirm);
    // No friend request: only the list is read again.
    EXPECT_EQ(r_.data.aiFriends.aiFriends, std::vector<std::string>{ai});
    WaitForFriends(2);
    EXPECT_EQ(Listed(), std::vector<std::string>{ai + " " + std::to_string(aiRate) + " AIFriend"});
    EXPECT_FALSE(n().friendNameErrorMessage->active);
    EXPECT_FALSE(log_.Contains("Friend added successfully"));
    EXPECT_FALSE(Logged("Error: "));

    // Added again: nothing. Requests go out in order, so a friend request of this tap would
    // be answered before the reload that follows it.
    Tap(n().addFriendConfirm);
    EXPECT_EQ(r_.data.aiFriends.aiFriends.size(), 1u);
    profile_->LoadFriends();
    WaitForFriends(3);
    EXPECT_FALSE(Logged("Error: "));
    EXPECT_FALSE(n().friendNameErrorMessage->active);
    EXPECT_EQ(Listed().size(), 1u);

    // Invited like any friend, then removed from the record by name.
    const FriendBlockNodes block = profile_->friendBlocks().at(0)->nodes();
    Tap(block.row);
    Tap(block.inviteButton);
    EXPECT_EQ(invited_, std::vector<std::string>{ai});
    EXPECT_TRUE(Shown(n().fightFriendNotification));
    EXPECT_EQ(n().fightFriendText->text->args, std::vector<std::string>{ai});
    const int sounds = sounds_;
    Tap(n().fightFriendClose);
    EXPECT_FALSE(Shown(n().fightFriendNotification));
    EXPECT_EQ(sounds_, sounds);  // closing the notice is silent
    Tap(block.removeButton);
    WaitForFriends(4);
    EXPECT_TRUE(r_.data.aiFriends.aiFriends.empty());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ProfileManagerTest, TheDisplayNameTakesSixteenCharactersAndNoAIName) {
    SignIn("Ada", 1500);
    MakePlayer("Taken", 1100);
    Start();
    const std::string ai = r_.data.aiNames.aiNames.begin()->first;
    struct Case {
        std::string name;
        bool sent;      // the request goes out
        bool accepted;  // and the backend stores it
    };
    const std::vector<Case> cases = {
        {"Sixteen_chars_16", true, true},
        {"Seventeen_chars17", false, false},
        {"ÄÖÜäöüßÉÈÊËéèêëñ", true, true},  // 16 characters in 32 bytes
        {"ÄÖÜäöüßÉÈÊËéèêëñÑ", false, false},
        {ai, false, false},
        {"", false, false},
        {"Taken", true, false},  // another player's name
    };
    Tap(n().optionsButton);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = r_.data.userData.displayName;
        profile_->OnOptionOpened();
        Tap(n().changeNameButton);
        EXPECT_TRUE(Shown(n().changeNameBlock));
        EXPECT_FALSE(Shown(n().optionButtons));
        EXPECT_TRUE(n().inputNewName->textInput->value.empty());
        Type(n().inputNewName, c.name);
        Tap(n().changeNameConfirm);
        // A refusal without a request shows at once.
        EXPECT_EQ(n().nameErrorMessage->active, !c.sent);
        if (c.sent)
            r_.RunUntil([&] { return n().nameErrorMessage->active || !n().optionsArea->active; });
        if (c.accepted) {
            EXPECT_EQ(r_.data.userData.displayName, c.name);
            EXPECT_EQ(n().playerName->DisplayedText(), c.name);
            EXPECT_FALSE(Shown(n().optionsArea));  // back to the tab
            EXPECT_EQ(StoredDisplayName(), c.name);
            Tap(n().optionsButton);
        } else {
            EXPECT_TRUE(Shown(n().nameErrorMessage));
            EXPECT_EQ(r_.data.userData.displayName, before);
            EXPECT_EQ(StoredDisplayName(), before);
            Tap(n().changeNameCancel);
            EXPECT_TRUE(Shown(n().optionButtons));
        }
    }
    EXPECT_EQ(renamed_, 2);  // the menu's header follows each stored name
    EXPECT_TRUE(log_.Contains("Name updated successfully"));
    EXPECT_TRUE(Logged("Error: DisplayNameTaken"));
}

TEST_F(ProfileManagerTest, AReferralCodeCountsOnceInItsExactCase) {
    SignIn("Ada", 1500);
    r_.data.mainData.tutorialStage = TutorialStage::TutorialPassed;
    cloud_.emplace(r_.scheduler, r_.backend, r_.data, r_.events, r_.prefs);
    Start();
    Tap(n().optionsButton);
    ASSERT_TRUE(Shown(n().affiliateCodeButton));
    const std::string code = r_.data.affiliateCodes.affiliateCodes.at(0);
    std::string lower = code;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_NE(lower, code);

    for (const std::string& wrong : {lower, std::string("NOSUCHCODE"), std::string()}) {
        SCOPED_TRACE(wrong);
        Tap(n().affiliateCodeButton);
        Type(n().inputAffiliateCode, wrong);
        Tap(n().affiliateCodeConfirm);
        EXPECT_TRUE(Shown(n().affiliateCodeErrorMessage));
        EXPECT_TRUE(r_.data.mainData.affiliateCode.empty());
        Tap(n().affiliateCodeCancel);
    }
    EXPECT_TRUE(draws_.empty());
    EXPECT_EQ(saves_, 0);

    Tap(n().affiliateCodeButton);
    EXPECT_FALSE(Shown(n().affiliateCodeErrorMessage));
    Type(n().inputAffiliateCode, code);
    Tap(n().affiliateCodeConfirm);
    EXPECT_EQ(r_.data.mainData.affiliateCode, code);
    EXPECT_EQ(draws_, std::vector<int>{2});  // one now and two after it
    EXPECT_EQ(saves_, 1);
    EXPECT_FALSE(Shown(n().affiliateCodeBlock));
    EXPECT_FALSE(n().affiliateCodeButton->active);
    EXPECT_TRUE(Shown(n().optionButtons));
    // The save reaches the store at once.
    r_.RunUntil([&] { return log_.Contains("Data Saved "); });
    BackendClient::UserDataMap stored;
    ASSERT_EQ(Await([&](auto ok, auto fail) {
                  r_.backend.GetUserData(
                      [&, ok](const BackendClient::UserDataMap& d) {
                          stored = d;
                          ok();
                      },
                      fail);
              }),
              "");
    const std::optional<MainData> read = ReadMainDataText(stored.at("MainData"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->affiliateCode, code);

    // A used code: a second one is refused even if the control were reached.
    profile_->ShowAffiliateCodeBlock();
    Type(n().inputAffiliateCode, r_.data.affiliateCodes.affiliateCodes.at(1));
    profile_->EnterAffiliateCode();
    EXPECT_TRUE(Shown(n().affiliateCodeErrorMessage));
    EXPECT_EQ(r_.data.mainData.affiliateCode, code);
    EXPECT_EQ(draws_.size(), 1u);
}

TEST_F(ProfileManagerTest, EachOptionIsStoredAndMarkedForSaving) {
    SignIn("Ada", 1500);
    Start();
    Tap(n().optionsButton);
    const int sounds = sounds_;

    Tap(n().isShowPossibleMoves);
    EXPECT_FALSE(r_.data.mainData.isShowPossibleMoves);
    Tap(n().isInviteToFightAvailable);
    EXPECT_FALSE(r_.data.mainData.isFriendCanInviteToFight);
    EXPECT_EQ(marks_, 2);
    EXPECT_EQ(sounds_, sounds + 2);

    // The King warning is the device's own setting, outside the cloud save.
    EXPECT_EQ(r_.prefs.GetInt(kKingThreat, 1), 1);
    Tap(n().isShowKingThreat);
    EXPECT_EQ(r_.prefs.GetInt(kKingThreat, 1), 0);
    Tap(n().isShowKingThreat);
    EXPECT_EQ(r_.prefs.GetInt(kKingThreat, 0), 1);
    EXPECT_EQ(marks_, 2);

    const ui::Rect track = n().soundSlider->WorldRect();
    r_.ui.Tap({track.x + track.width * 0.25f, track.y + track.height / 2});
    EXPECT_NEAR(r_.data.mainData.soundVolume, 0.25f, 0.02f);
    EXPECT_NEAR(volume_, r_.data.mainData.soundVolume, 1e-6f);
    EXPECT_EQ(marks_, 3);

    Tap(n().communityButton);
    EXPECT_EQ(opened_, std::vector<std::string>{"https://community.invalid/chess"});
}

TEST_F(ProfileManagerTest, LoggingOutOfAnUnlinkedAccountWarnsFirst) {
    SignIn("Ada", 1500);
    r_.data.mainData.isCurrentAccountLinked = false;
    Start();
    Tap(n().optionsButton);
    EXPECT_TRUE(Shown(n().createAccountButton));

    Tap(n().logOutButton);
    EXPECT_TRUE(Shown(n().logOutAlarm));
    EXPECT_FALSE(Shown(n().optionButtons));
    EXPECT_EQ(logOuts_, 0);
    Tap(n().logOutAlarmCancel);
    EXPECT_TRUE(Shown(n().optionButtons));

    // The warning offers the linking; once linked, the sign-in flow tells the profile.
    Tap(n().logOutButton);
    Tap(n().logOutAlarmLink);
    EXPECT_EQ(linkings_, 1);
    r_.data.mainData.isCurrentAccountLinked = true;
    profile_->OnLinkAccountChoosen();
    EXPECT_FALSE(Shown(n().logOutAlarm));
    EXPECT_FALSE(Shown(n().createAccountButton));
    EXPECT_TRUE(Shown(n().optionButtons));

    // A linked account logs out at once and silently.
    const int sounds = sounds_;
    Tap(n().logOutButton);
    EXPECT_EQ(logOuts_, 1);
    EXPECT_EQ(sounds_, sounds);

    // Unlinked again: logging out anyway from the warning.
    r_.data.mainData.isCurrentAccountLinked = false;
    Tap(n().logOutButton);
    Tap(n().logOutAlarmAnyway);
    EXPECT_EQ(logOuts_, 2);
}

TEST_F(ProfileManagerTest, ChoosingTheTabClosesTheOptionsAndTheAddBlock) {
    SignIn("Ada", 1500);
    Start();
    Tap(n().addFriendButton);
    Tap(n().optionsButton);
    Tap(n().changeNameButton);
    profile_->OnTabChoosed();
    EXPECT_FALSE(Shown(n().optionsArea));
    EXPECT_FALSE(Shown(n().addFriendsBlock));
    EXPECT_TRUE(Shown(n().addFriendButton));
    // Opening the options again starts from the option buttons.
    Tap(n().optionsButton);
    EXPECT_TRUE(Shown(n().optionButtons));
    EXPECT_FALSE(Shown(n().changeNameBlock));
}

TEST(ProfileRulesTest, NamesCodesAndTheOwnEntry) {
    AINames ai;
    ai.aiNames.insert("Kenji", 1180);
    EXPECT_EQ(CharacterCount("ÄÖÜ"), 3u);
    EXPECT_TRUE(IsAllowedDisplayName("abcdefghijklmnop", ai));
    EXPECT_FALSE(IsAllowedDisplayName("abcdefghijklmnopq", ai));
    EXPECT_FALSE(IsAllowedDisplayName("Kenji", ai));
    EXPECT_TRUE(IsAllowedDisplayName("kenji", ai));  // AI names match exactly
    EXPECT_TRUE(IsOwnLeaderboardEntry("Ada", "Ada", "E1"));
    EXPECT_TRUE(IsOwnLeaderboardEntry("PlayerE1", "Ada", "E1"));
    EXPECT_FALSE(IsOwnLeaderboardEntry("PlayerE2", "Ada", "E1"));
    EXPECT_FALSE(IsOwnLeaderboardEntry("Player", "Ada", "E1"));
    AffiliateCodes codes{{"WELCOME"}};
    EXPECT_TRUE(IsAffiliateCode("WELCOME", codes));
    EXPECT_FALSE(IsAffiliateCode("welcome", codes));
}

}  // namespace
}  // namespace chess
