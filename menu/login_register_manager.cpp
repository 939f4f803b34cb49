/*
 * Takes the player from checked start data to a loaded account, by device id or by e-mail, and
 * runs the form for the e-mail route. Control moves through events and backend answers:
 * startDataChecked picks the route, a new account waits for startDataSaved, both routes meet in
 * OnLoginSuccess, and loginDataLoaded opens the menu or a game. Between these steps the state sits
 * in the isAutoLogin preference, which chooses device or e-mail, in resultBuffer_, which keeps the
 * sign-in answer, and in the form's fields, which are read again after registration.
 */
#include "menu/login_register_manager.h"

#include "menu/account_name.h"
#include "menu/menu_style.h"
#include "platform/log/log.h"

namespace chess {

namespace {

constexpr const char* kAutoLogin = "isAutoLogin";
// Passwords need at least this many characters.
constexpr size_t kPasswordMinLength = 6;

}  // namespace

LoginRegisterManager::LoginRegisterManager(LoginRegisterNodes& nodes, GameData& data,
                                           BackendClient& backend, Preferences& preferences,
                                           std::string deviceId, AppEvents& events,
                                           ui::Tweens& tweens, LoginLinks links)
    : n_(nodes),
      data_(data),
      backend_(backend),
      preferences_(preferences),
      deviceId_(std::move(deviceId)),
      tweens_(tweens),
      links_(std::move(links)) {
    startDataChecked_ = events.startDataChecked.Subscribe([this] { StartAfterStartDataChecked(); });
    startDataSaved_ = events.startDataSaved.Subscribe([this] { LoginAfterRegister(); });
    loginDataLoaded_ = events.loginDataLoaded.Subscribe([this] { LoadScene(); });
    startMenu_ = &events.startMenu;
    n_.buttonSignUp->OnClick([this] { RegisterButton(); });
    n_.buttonLogin->OnClick([this] { ButtonLogin(); });
    n_.buttonResetPassword->OnClick([this] { ResetPassword(); });
    // Sign-up and mail linking share one handler; RegisterButton tells them apart by whether the
    // back control is showing.
    n_.buttonLinkMail->OnClick([this] { RegisterButton(); });
    n_.signUpReference->OnClick([this] { LoadSignUpRegime(); });
    n_.loginFromSignUpReference->OnClick([this] { LoadLoginRegime(); });
    n_.loginFromResetReference->OnClick([this] { LoadLoginRegime(); });
    n_.resetPasswordReference->OnClick([this] { LoadResetPasswordRegime(); });
    n_.buttonBack->OnClick([this] {
        PlayButtonSound();
        if (links_.hideExtraTab)
            links_.hideExtraTab(*n_.LoginRegisterArea);
    });
    // Editing a field takes the last message away, so an old error does not stand beside new
    // input.
    for (ui::Node* field : {n_.login, n_.password, n_.confirmPassword})
        field->textInput->onValueChanged.Add([this](const std::string&) { HideErrorMessage(); });
}

// Wraps a callback so that it runs only while alive_ exists. The wrapper keeps a weak reference,
// so a pending request does not prolong that lifetime; once alive_ is released, lock() gives null
// and f, with the this it captured, is not called. The variadic arguments fit answers with a value
// and answers without one. The return type is deduced, so this definition has to stay above its
// callers.
template <typename F>
auto LoginRegisterManager::Guarded(F f) const {
    // Backend answers outlive the scene; a closed scene's manager hears none of them.
    return [alive = std::weak_ptr<bool>(alive_), f = std::move(f)](const auto&... args) {
        if (alive.lock())
            f(args...);
    };
}

// Uses no member state, so it can be handed to the backend without Guarded and may run after the
// manager is gone.
void LoginRegisterManager::LogError(const BackendError& error) {
    log::Debug("Error: " + error.GenerateErrorReport());
}

void LoginRegisterManager::PlayButtonSound() {
    if (links_.playButtonSound)
        links_.playButtonSound();
}

void LoginRegisterManager::FadeOut() {
    tweens_.Fade(*n_.canvasCG, 0, menu_style::smoothShowSpeed);
}

// ---- Start of the sign-in

void LoginRegisterManager::StartAfterStartDataChecked() {
    data_.userData.isTest = false;
    if (backend_.IsSignedIn()) {
        // Back from a match: the player is still signed in; only the data is loaded again.
        if (links_.loadPlayerData)
            links_.loadPlayerData();
        return;
    }
    // A missing preference reads as 1, so a first start goes by the device; the 0 that
    // LogOutAnyway writes leads to the form instead.
    if (preferences_.GetInt(kAutoLogin, 1) == 1) {
        AutoDeviceRegisterLogin();
        return;
    }
    LoadRegime(AreaRegime::Register);
    n_.buttonBack->SetActive(false);
}

void LoginRegisterManager::AutoDeviceRegisterLogin() {
    log::Debug("AutoDeviceLogin");
    backend_.LoginWithDeviceId(
        deviceId_, true, Guarded([this](const SignInResult& r) { OnAutoDeviceLoginSuccess(r); }),
        LogError);
}

void LoginRegisterManager::OnAutoDeviceLoginSuccess(const SignInResult& result) {
    log::Debug("OnAutoDeviceLoginSuccess");
    if (!result.newlyCreated) {
        OnLoginSuccess(result);
        return;
    }
    log::Debug("FirstEnter");
    // Stored before saveStartData is called, because LoginAfterRegister reads it on startDataSaved
    // and does nothing on the device route when the buffer is empty.
    resultBuffer_ = result;
    if (links_.saveStartData)
        links_.saveStartData(false);
}

// Resumes the sign-in of a new account once its start data is saved. With the preference at 1 the
// device route completes from the buffered answer. At 0 the account came from the form, so an
// e-mail sign-in follows, using what the fields hold at that moment; they must not be cleared in
// between.
void LoginRegisterManager::LoginAfterRegister() {
    if (preferences_.GetInt(kAutoLogin, 1) == 1) {
        if (resultBuffer_)
            OnLoginSuccess(*resultBuffer_);
        return;
    }
    LoginWithEmail();
}

// ---- E-mail registration, sign-in and reset

bool LoginRegisterManager::CheckPasswords() {
    const std::string& password = n_.password->textInput->value;
    // Length is tested first, so one message shows at a time: "abcde" (5) gets passwordLess6Key
    // even if the confirmation differs too, while "abcdef" against "abcdeg" gets
    // passwordDontMacthKey.
    if (password.size() < kPasswordMinLength) {
        ShowError(passwordLess6Key);
        return false;
    }
    if (password != n_.confirmPassword->textInput->value) {
        ShowError(passwordDontMacthKey);
        return false;
    }
    return true;
}

void LoginRegisterManager::RegisterButton() {
    PlayButtonSound();
    if (!CheckPasswords())
        return;
    // LoadRegime shows the back control in the LinkMail layout only, so its visibility stands for
    // that layout here. Showing it during registration would send a sign-up to LinkMail, which
    // adds a login to the current account instead of creating one.
    if (n_.buttonBack->active) {
        LinkMail();
        return;
    }
    const std::string& email = n_.login->textInput->value;
    const std::string name = AccountNameFromEmail(email);
    log::Debug("Register " + name);
    backend_.Register(email, n_.password->textInput->value, name, name,
                      Guarded([this](const SignInResult& r) { OnRegisterSuccess(r); }),
                      Guarded([this](const BackendError& error) {
                          LogError(error);
                          ShowError(incorrectPametersKey);
                      }));
}

void LoginRegisterManager::OnRegisterSuccess(const SignInResult&) {
    // The form vanishes by opacity alone; its fields keep the values that LoginWithEmail needs
    // after the save.
    n_.canvasCG->opacity = 0;
    log::Debug("Register success");
    if (links_.saveStartData)
        links_.saveStartData(true);
}

void LoginRegisterManager::ButtonLogin() {
    PlayButtonSound();
    LoginWithEmail();
}

// Serves the sign-in control as well as the step after registration. Success leads to device
// linking first and only then to the common completion.
void LoginRegisterManager::LoginWithEmail() {
    backend_.LoginWithEmail(n_.login->textInput->value, n_.password->textInput->value,
                            Guarded([this](const SignInResult& r) { OnManualLoginSuccess(r); }),
                            Guarded([this](const BackendError& error) {
                                LogError(error);
                                ShowError(invalidEmailOrPasswordKey);
                            }));
}

void LoginRegisterManager::OnManualLoginSuccess(const SignInResult& result) {
    // The answer to LinkDeviceId carries no sign-in result, so this one is kept for GeneralLink.
    resultBuffer_ = result;
    // The device joins the account, so the next start signs in by the device again.
    backend_.LinkDeviceId(deviceId_, true, Guarded([this] { GeneralLink(); }), LogError);
}

// Runs only after the device has been linked. Setting the preference to 1 any earlier could send
// the next start to a device sign-in that does not lead to this account.
void LoginRegisterManager::GeneralLink() {
    FadeOut();
    if (links_.updateAccountControls)
        links_.updateAccountControls();
    log::Debug("DeviceLinked");
    preferences_.SetInt(kAutoLogin, 1);
    if (resultBuffer_)
        OnLoginSuccess(*resultBuffer_);
}

void LoginRegisterManager::ResetPassword() {
    PlayButtonSound();
    // The same message either way: the form does not tell whether the address has an account.
    backend_.SendAccountRecoveryEmail(n_.login->textInput->value,
                                      Guarded([this] { ShowError(passwordSentToEmailKey); }),
                                      Guarded([this](const BackendError& error) {
                                          LogError(error);
                                          ShowError(passwordSentToEmailKey);
                                      }));
}

// ---- The common completion and the data

void LoginRegisterManager::OnLoginSuccess(const SignInResult& result) {
    log::Debug("OnLoginSuccess ");
    n_.LoginRegisterArea->SetActive(false);
    data_.userData.entityId = result.entityId;
    // A missing name and an empty one both count as none. Presence is tested first, since an empty
    // optional must not be dereferenced.
    if (!result.profile.displayName || result.profile.displayName->empty()) {
        // No display name yet: one is given at once; the answer is not awaited.
        const std::string name = std::string(kDefaultDisplayNamePrefix) + result.entityId;
        backend_.UpdateDisplayName(name, nullptr, LogError);
        // Set locally in the same step, so a failed update, which is just logged, still leaves
        // this session with a name.
        data_.userData.displayName = name;
    } else {
        data_.userData.displayName = *result.profile.displayName;
    }
    data_.userData.backendId = result.accountId;
    if (links_.loadPlayerData)
        links_.loadPlayerData();
}

// Last step of the sign-in, run on loginDataLoaded, also when a player comes back from a match
// with the session still open.
void LoginRegisterManager::LoadScene() {
    n_.canvasCG->opacity = 0;
    n_.LoginRegisterArea->SetActive(false);
    // The comparison is strict: a player still at Stage8x8 goes to the GamePlay scene against the
    // AI, and the menu opens from the stage after it.
    if (data_.mainData.tutorialStage > TutorialStage::Stage8x8) {
        log::Debug("startMenu.Invoke()");
        startMenu_->Raise();
        return;
    }
    data_.gamePlayParameters.multiplayerMode = MultiplayerMode::LocalvsAI;
    if (links_.loadScene)
        links_.loadScene("GamePlay");
}

// ---- The e-mail login of a device account, and signing out

void LoginRegisterManager::LinkMail() {
    PlayButtonSound();
    const std::string& email = n_.login->textInput->value;
    // The login is added to the account already in use, so the sign-in chain does not run again;
    // OnMailLinked only updates the state and closes the tab.
    backend_.AddEmailLogin(email, n_.password->textInput->value, AccountNameFromEmail(email),
                           Guarded([this] { OnMailLinked(); }),
                           Guarded([this](const BackendError& error) {
                               LogError(error);
                               ShowError(incorrectPametersKey);
                           }));
}

void LoginRegisterManager::OnMailLinked() {
    log::Debug("Mail linked successfully");
    // Set before the save is marked and the account controls are refreshed, so both follow the new
    // state.
    data_.mainData.isCurrentAccountLinked = true;
    if (links_.markForSave)
        links_.markForSave();
    if (links_.updateAccountControls)
        links_.updateAccountControls();
    if (links_.hideExtraTab)
        links_.hideExtraTab(*n_.LoginRegisterArea);
}

void LoginRegisterManager::LoadLinkMailRegime() {
    // Choosing the layout also brings the opacity back to 1, which the finished sign-in left at 0;
    // without it the tab would slide in unseen.
    LoadRegime(AreaRegime::LinkMail);
    if (links_.showExtraTab)
        links_.showExtraTab(*n_.LoginRegisterArea);
}

// Opens an empty sign-in form and parts the device from the account. The preference drops to 0
// without waiting for the backend, so a later start without a session shows the form instead of
// signing in by the device.
void LoginRegisterManager::LogOutAnyway() {
    LoadRegime(AreaRegime::Login);
    n_.buttonBack->SetActive(false);
    for (ui::Node* field : {n_.login, n_.password, n_.confirmPassword})
        field->textInput->value.clear();
    if (links_.showExtraTab)
        links_.showExtraTab(*n_.LoginRegisterArea);
    preferences_.SetInt(kAutoLogin, 0);
    // The session goes even when the scene has closed meanwhile.
    backend_.UnlinkDeviceId(
        deviceId_,
        [&backend = backend_] {
            // Not wrapped in Guarded, so it may touch just the captured backend and not this; the
            // backend has to outlive the request. Credentials are forgotten only after the unlink
            // has succeeded.
            log::Debug("Device unlinked");
            backend.ForgetAllCredentials();
        },
        LogError);
}

// ---- The form

void LoginRegisterManager::LoadSignUpRegime() {
    PlayButtonSound();
    LoadRegime(AreaRegime::Register);
}

void LoginRegisterManager::LoadLoginRegime() {
    PlayButtonSound();
    LoadRegime(AreaRegime::Login);
}

void LoginRegisterManager::LoadResetPasswordRegime() {
    PlayButtonSound();
    LoadRegime(AreaRegime::ResetPassword);
}

// Switches the form to one layout. Each part that differs between layouts is set on every call, so
// nothing is left over from the layout before. ResetPassword, for example, keeps the address
// field, its own heading and button, and the link back to sign-in. Field values are not cleared,
// so a typed address carries over.
void LoginRegisterManager::LoadRegime(AreaRegime regime) {
    regime_ = regime;
    // OnRegisterSuccess, FadeOut and LoadScene take the opacity to 0, so showing the area alone
    // would not make the form visible.
    n_.canvasCG->opacity = 1;
    n_.LoginRegisterArea->SetActive(true);
    HideErrorMessage();
    n_.login->SetActive(true);
    const bool login = regime == AreaRegime::Login;
    const bool reg = regime == AreaRegime::Register;
    const bool reset = regime == AreaRegime::ResetPassword;
    const bool link = regime == AreaRegime::LinkMail;
    n_.buttonBack->SetActive(link);
    n_.loginLabel->SetActive(login);
    n_.registerLabel->SetActive(reg);
    n_.resetPasswordLabel->SetActive(reset);
    n_.linkMailLabel->SetActive(link);
    n_.password->SetActive(!reset);
    n_.confirmPassword->SetActive(reg || link);
    n_.signUpReference->SetActive(login);
    n_.resetPasswordReference->SetActive(login);
    n_.loginFromSignUpReference->SetActive(reg);
    n_.loginFromResetReference->SetActive(reset);
    n_.buttonLogin->SetActive(login);
    n_.buttonSignUp->SetActive(reg);
    n_.buttonResetPassword->SetActive(reset);
    n_.buttonLinkMail->SetActive(link);
}

// Takes a text key, not the text itself. The line also carries the notice that a reset mail was
// sent, and it stays until a field is edited or the layout changes.
void LoginRegisterManager::ShowError(const char* key) {
    n_.errorMessage->SetKey(key);
    n_.errorMessage->SetActive(true);
}

void LoginRegisterManager::HideErrorMessage() {
    n_.errorMessage->SetActive(false);
}

}  // namespace chess
