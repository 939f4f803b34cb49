// The sign-in against a real chess-backend, headless: device accounts, e-mail registration and
// sign-in, the form's checks and messages, the password reset, the e-mail login of a device
// account, signing out, the scene the loaded data opens, and an expired session renewed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menu/account_name.h"
#include "menu/backend_loader.h"
#include "menu/login_register_manager.h"
#include "menu/tests/menu_test_rig.h"

namespace chess {
namespace {

using Regime = LoginRegisterManager::AreaRegime;

TEST(AccountName, DotsAndAtSignsGoAndTheNameIsCutToSixteenCharacters) {
    const struct {
        const char* email;
        const char* name;
    } cases[] = {
        {"john.smith.jr@mail.com", "johnsmithjrmailc"},  // 18 left: the first 16
        {"ann@ma.il", "annmail"},
        {"abcde@fg.hi", "abcdefghi"},
        {"a.b.c.d.e@f.g.h.i.jk", "abcdefghijk"},
        {"ab.cdef@gh.ij", "abcdefghij"},  // 10 left: all of them
        {"jörg.müller.ünal@mail.de", "jörgmüllerünalma"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountNameFromEmail(c.email), c.name) << c.email;
}

// The cloud save as the sign-in uses it, counting its calls.
struct CloudCounts {
    // Stays at one entry when an existing account signs in again, so its size shows whether start
    // data was written a second time.
    std::vector<bool> startDataSaves;  // isManualRegister of each SaveStartData
    // Start() does not reset it, so a test that restarts the scene waits for a total, such as 2
    // after the second load.
    int loads = 0;                     // loginDataLoaded raised
};

// Drives the real manager and cloud loader against the rig's backend. Input goes in through the
// form's nodes or startDataChecked; results are read from the nodes, the shared data, the
// preferences and the counters that the links fill.
class LoginRegisterTest : public ::testing::Test {
  protected:
    LoginRegisterTest() { Start(); }

    // A start of the menu scene: a fresh form and manager over the same backend client.
    void Start() {
        // The manager goes before the loader its links call, and both go before the nodes they
        // were built around are destroyed.
        login_.reset();
        cloudLoader_.reset();
        rig_.ui.Root().DestroyChildren();
        nodes_ = BuildLoginRegisterScreen(rig_.ui.Root(), {540, 960});
        LoginLinks links;
        // Client, data and preferences come from the rig and outlive a restart, so the new manager
        // finds the session and isAutoLogin as the last one left them.
        cloudLoader_.emplace(rig_.scheduler, rig_.backend, rig_.data, rig_.events, rig_.prefs);
        // Records the flag, then passes the call on to the real loader, so the data still reaches
        // the backend and the load that follows is genuine.
        links.saveStartData = [this](bool manual) {
            cloud_.startDataSaves.push_back(manual);
            cloudLoader_->SaveStartData(manual);
        };
        links.loadPlayerData = [this] { cloudLoader_->LoadPlayerData(); };
        links.markForSave = [this] { ++marks_; };
        // Only the name is kept; no scene is opened, and the form's nodes stay available for
        // checking.
        links.loadScene = [this](const std::string& scene) { scenes_.push_back(scene); };
        links.showExtraTab = [this](ui::Node&) { ++slidesIn_; };
        links.hideExtraTab = [this](ui::Node&) { ++slidesOut_; };
        // A restart assigns over the old subscriptions, so one raise counts once. Counted twice,
        // loads would jump from 1 to 3 and a wait for exactly 2 would never end well.
        menuSubscription_ = rig_.events.startMenu.Subscribe([this] { ++menus_; });
        loadSubscription_ = rig_.events.loginDataLoaded.Subscribe([this] { ++cloud_.loads; });
        login_.emplace(nodes_, rig_.data, rig_.backend, rig_.prefs, deviceId_, rig_.events,
                       rig_.tweens, links);
    }

    // Sets the value and then calls the change callback by hand, as the form reacts to typing
    // there, for instance by hiding its message.
    void Type(ui::Node* field, const std::string& text) {
        field->textInput->value = text;
        field->textInput->onValueChanged(text);
    }
    void Tap(ui::Node* control) { rig_.ui.Tap(control->WorldRect().Center()); }
    // Typing also hides a message left from an earlier attempt, so what Shows() finds after the
    // next tap belongs to that tap.
    void Fill(const std::string& email, const std::string& password, const std::string& confirm) {
        Type(nodes_.login, email);
        Type(nodes_.password, password);
        Type(nodes_.confirmPassword, confirm);
    }
    // Compares the localization key rather than the displayed text, and wants the node visible
    // through all its parents: a message inside a closed form does not count.
    bool Shows(const char* key) const {
        return nodes_.errorMessage->IsActiveInHierarchy() && nodes_.errorMessage->text->key == key;
    }
    // For refusals that come from the backend and need frames to arrive. The form's own checks
    // answer within the tap and are tested with Shows() directly.
    void WaitForMessage(const char* key) {
        rig_.RunUntil([&] { return Shows(key); });
    }
    // The device account of this installation, signed in and loaded.
    void SignInByDevice() {
        // Taken before the raise, so the wait is for one more load and also works after a restart,
        // when the count is already above zero.
        const int loads = cloud_.loads;
        rig_.events.startDataChecked.Raise();
        rig_.RunUntil([&] { return cloud_.loads > loads; });
    }

    // Declared first and so destroyed last: the loader, the manager and the subscriptions below
    // all use its scheduler, backend and events.
    test::MenuBackendRig rig_;
    CloudCounts cloud_;
    std::optional<BackendLoader> cloudLoader_;
    // Fixed for the whole test, which is why a restart with forgotten credentials finds the same
    // account again.
    std::string deviceId_ = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    LoginRegisterNodes nodes_;
    std::optional<LoginRegisterManager> login_;
    net::Subscription menuSubscription_, loadSubscription_;
    std::vector<std::string> scenes_;
    int menus_ = 0, marks_ = 0, slidesIn_ = 0, slidesOut_ = 0;
};

TEST_F(LoginRegisterTest, ANewDeviceAccountIsMadeAndSentToTheFirstTutorialBoard) {
    SignInByDevice();
    EXPECT_EQ(cloud_.startDataSaves, std::vector<bool>{false});  // not linked to an e-mail
    EXPECT_EQ(rig_.data.userData.backendId, rig_.backend.AccountId());
    EXPECT_EQ(rig_.data.userData.displayName, "Player" + rig_.backend.EntityId());
    EXPECT_FALSE(rig_.data.mainData.isCurrentAccountLinked);
    EXPECT_EQ(rig_.data.mainData.tutorialStage, TutorialStage::Stage1x8);
    EXPECT_EQ(scenes_, std::vector<std::string>{"GamePlay"});
    EXPECT_EQ(rig_.data.gamePlayParameters.multiplayerMode, MultiplayerMode::LocalvsAI);
    EXPECT_EQ(menus_, 0);
    EXPECT_FALSE(nodes_.LoginRegisterArea->active);

    // The same device signs in to the same account again, with no new data stored.
    const std::string account = rig_.backend.AccountId();
    // With the credentials still held, the restart would only load the data and the device sign-in
    // would not be exercised.
    rig_.backend.ForgetAllCredentials();
    Start();
    SignInByDevice();
    EXPECT_EQ(rig_.backend.AccountId(), account);
    EXPECT_EQ(cloud_.startDataSaves.size(), 1u);
}

TEST_F(LoginRegisterTest, TheStoredStageChoosesBetweenTheTutorialBoardAndTheMenu) {
    SignInByDevice();
    const struct {
        TutorialStage stage;
        bool menu;
    } cases[] = {
        {TutorialStage::Stage8x8, false},
        {TutorialStage::TutorialInfo, true},
        {TutorialStage::TutorialPassed, true},
    };
    for (const auto& c : cases) {
        // The sign-in above has already recorded one "GamePlay", and each round adds its own
        // result, so both records are emptied first.
        scenes_.clear();
        menus_ = 0;
        rig_.data.mainData.tutorialStage = c.stage;
        login_->LoadScene();
        EXPECT_EQ(menus_, c.menu ? 1 : 0) << ToName(c.stage);
        EXPECT_EQ(scenes_,
                  c.menu ? std::vector<std::string>{} : std::vector<std::string>{"GamePlay"})
            << ToName(c.stage);
    }
}

TEST_F(LoginRegisterTest, BackFromAMatchOnlyTheDataIsLoaded) {
    SignInByDevice();
    const std::string account = rig_.backend.AccountId();
    Start();
    rig_.events.startDataChecked.Raise();
    // The first load came from the device sign-in, the second from the restarted scene.
    rig_.RunUntil([&] { return cloud_.loads == 2; });
    EXPECT_EQ(rig_.backend.AccountId(), account);
    EXPECT_FALSE(nodes_.LoginRegisterArea->active);
}

TEST_F(LoginRegisterTest, AfterSigningOutTheNextStartShowsTheRegisterFormWithoutBack) {
    SignInByDevice();
    login_->LogOutAnyway();
    EXPECT_EQ(login_->regime(), Regime::Login);
    EXPECT_EQ(slidesIn_, 1);
    // The fallback is 1, so the check passes only if signing out really stored a 0.
    EXPECT_EQ(rig_.prefs.GetInt("isAutoLogin", 1), 0);
    EXPECT_TRUE(nodes_.login->textInput->value.empty());
    // The restart must find the client signed out; otherwise it would take the path that loads the
    // data without showing a form.
    rig_.RunUntil([&] { return !rig_.backend.IsSignedIn(); });

    Start();
    rig_.events.startDataChecked.Raise();
    EXPECT_EQ(login_->regime(), Regime::Register);
    EXPECT_TRUE(nodes_.LoginRegisterArea->active);
    EXPECT_FALSE(nodes_.buttonBack->active);
    EXPECT_TRUE(nodes_.registerLabel->active);
    EXPECT_TRUE(nodes_.confirmPassword->active);
    EXPECT_TRUE(nodes_.loginFromSignUpReference->active);
    EXPECT_FALSE(nodes_.signUpReference->active);
}

TEST_F(LoginRegisterTest, RegistrationChecksThePasswordsThenMakesALinkedAccount) {
    // A stored 0 makes the start open the register form instead of signing in by device.
    rig_.prefs.SetInt("isAutoLogin", 0);
    rig_.events.startDataChecked.Raise();
    ASSERT_EQ(login_->regime(), Regime::Register);
    const struct {
        const char* password;
        const char* confirm;
        const char* message;
    } refused[] = {
        {"12345", "12345", LoginRegisterManager::passwordLess6Key},
        {"", "", LoginRegisterManager::passwordLess6Key},
        {"123456", "123457", LoginRegisterManager::passwordDontMacthKey},
    };
    // No frames run between tap and check, so the refusal comes from the form itself. Length is
    // judged even when both entries agree ("12345" twice); the last pair is long enough and fails
    // only on the difference.
    for (const auto& c : refused) {
        Fill("new.player@mail.com", c.password, c.confirm);
        Tap(nodes_.buttonSignUp);
        EXPECT_TRUE(Shows(c.message)) << c.password << " / " << c.confirm;
    }
    // Typing hides the message again.
    Type(nodes_.password, "123456");
    EXPECT_FALSE(nodes_.errorMessage->active);

    Fill("new.player@mail.com", "123456", "123456");  // exactly six characters pass
    Tap(nodes_.buttonSignUp);
    rig_.RunUntil([&] { return cloud_.loads == 1; });
    // A single entry also shows that none of the refused attempts got as far as creating data.
    EXPECT_EQ(cloud_.startDataSaves, std::vector<bool>{true});
    EXPECT_TRUE(rig_.data.mainData.isCurrentAccountLinked);
    // Without the dots and the at sign the address has exactly 16 characters, so nothing is cut.
    EXPECT_EQ(rig_.data.userData.displayName, "newplayermailcom");
    EXPECT_EQ(rig_.prefs.GetInt("isAutoLogin", 0), 1);  // the device is linked to it now
    EXPECT_EQ(scenes_, std::vector<std::string>{"GamePlay"});

    // The device signs in to that account from now on.
    const std::string account = rig_.backend.AccountId();
    rig_.backend.ForgetAllCredentials();
    Start();
    SignInByDevice();
    EXPECT_EQ(rig_.backend.AccountId(), account);

    // The address is taken now: a second registration is refused with its message.
    rig_.backend.ForgetAllCredentials();
    // Registration stored a 1, which would send this start to the device sign-in instead of the
    // form.
    rig_.prefs.SetInt("isAutoLogin", 0);
    Start();
    rig_.events.startDataChecked.Raise();
    // The password passes the form's checks, so the refusal can only come from the backend.
    Fill("new.player@mail.com", "abcdef", "abcdef");
    Tap(nodes_.buttonSignUp);
    WaitForMessage(LoginRegisterManager::incorrectPametersKey);
}

TEST_F(LoginRegisterTest, EmailSignInRefusesAWrongPasswordAndTheResetAnswersAlike) {
    rig_.prefs.SetInt("isAutoLogin", 0);
    rig_.events.startDataChecked.Raise();
    Fill("known@mail.com", "secret1", "secret1");
    Tap(nodes_.buttonSignUp);
    rig_.RunUntil([&] { return cloud_.loads == 1; });
    rig_.backend.ForgetAllCredentials();
    rig_.prefs.SetInt("isAutoLogin", 0);
    Start();
    rig_.events.startDataChecked.Raise();
    Tap(nodes_.loginFromSignUpReference);
    ASSERT_EQ(login_->regime(), Regime::Login);
    EXPECT_FALSE(nodes_.confirmPassword->active);

    // The confirmation stays empty, since the login form hides that field and does not compare it.
    Fill("known@mail.com", "wrong12", "");
    Tap(nodes_.buttonLogin);
    WaitForMessage(LoginRegisterManager::invalidEmailOrPasswordKey);

    Tap(nodes_.resetPasswordReference);
    ASSERT_EQ(login_->regime(), Regime::ResetPassword);
    EXPECT_FALSE(nodes_.password->active);
    // A known address, an unknown one, and one the backend refuses: the same message.
    for (const char* address : {"known@mail.com", "nobody@mail.com", "not an address"}) {
        // Typing hides the previous address's message. Without that, the wait below would be
        // satisfied at once by the old one.
        Type(nodes_.login, address);
        Tap(nodes_.buttonResetPassword);
        WaitForMessage(LoginRegisterManager::passwordSentToEmailKey);
    }

    Tap(nodes_.loginFromResetReference);
    Fill("known@mail.com", "secret1", "");
    Tap(nodes_.buttonLogin);
    // Registration made the first load; the wrong password added none.
    rig_.RunUntil([&] { return cloud_.loads == 2; });
    EXPECT_EQ(rig_.prefs.GetInt("isAutoLogin", 0), 1);
}

TEST_F(LoginRegisterTest, ADeviceAccountGetsAnEmailLogin) {
    SignInByDevice();
    login_->LoadLinkMailRegime();
    EXPECT_EQ(login_->regime(), Regime::LinkMail);
    EXPECT_TRUE(nodes_.buttonBack->active);
    EXPECT_TRUE(nodes_.linkMailLabel->active);
    EXPECT_EQ(slidesIn_, 1);
    Fill("device.owner@mail.com", "12345", "12345");
    Tap(nodes_.buttonLinkMail);
    EXPECT_TRUE(Shows(LoginRegisterManager::passwordLess6Key));
    Fill("device.owner@mail.com", "123456", "123456");
    Tap(nodes_.buttonLinkMail);
    rig_.RunUntil([&] { return rig_.data.mainData.isCurrentAccountLinked; });
    // One mark for the accepted attempt; the five-character password before it left the account
    // unmarked.
    EXPECT_EQ(marks_, 1);
    EXPECT_EQ(slidesOut_, 1);

    // A second e-mail login for the same account is refused with its message.
    login_->LoadLinkMailRegime();
    // Address and password are acceptable to the form, so this attempt reaches the backend and is
    // refused there.
    Fill("other@mail.com", "123456", "123456");
    Tap(nodes_.buttonLinkMail);
    WaitForMessage(LoginRegisterManager::incorrectPametersKey);
}

TEST_F(LoginRegisterTest, AnExpiredSessionIsRenewedWithoutThePlayerNoticing) {
    SignInByDevice();
    const std::string account = rig_.backend.AccountId();
    // Ends the sessions in the backend's database only. The client still holds its old one and
    // learns of the expiry from its next request.
    rig_.ExpireAllSessions();
    // Back from a match after the session ran out: the data still loads, no form is shown.
    Start();
    rig_.events.startDataChecked.Raise();
    rig_.RunUntil([&] { return cloud_.loads == 2; });
    EXPECT_EQ(rig_.backend.AccountId(), account);
    EXPECT_FALSE(nodes_.LoginRegisterArea->active);
}

}  // namespace
}  // namespace chess
