#pragma once
// LoginRegisterManager: the sign-in of the menu scene. A new player is signed in with the
// device id and gets a new account with the new-player data; a player may register or sign
// in with an e-mail address and a password, ask for a password-reset mail, give a device
// account an e-mail login, and sign out. When the player's data is loaded it opens the menu
// (startMenu) or, for a player still in the tutorial boards (stage 3 or lower), the next
// tutorial match.
//
// Usage (the menu scene):
//   LoginRegisterManager login(nodes, data, backend, prefs, deviceId, events, tweens, links);
//   // it subscribes itself to startDataChecked, startDataSaved and loginDataLoaded

#include <functional>
#include <optional>
#include <string>

#include "data/game_data.h"
#include "menu/app_events.h"
#include "menu/login_register_layout.h"
#include "platform/backend/backend_client.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/tween.h"

namespace chess {

// What the sign-in reaches outside itself.
struct LoginLinks {
    // The cloud save (BackendLoader): a new player's data, the load, and isNeedToSave.
    std::function<void(bool isManualRegister)> saveStartData;
    std::function<void()> loadPlayerData;
    std::function<void()> markForSave;
    std::function<void(const std::string& scene)> loadScene;
    std::function<void()> playButtonSound;
    // The menu slides the sign-in area in and out as an extra tab.
    std::function<void(ui::Node& area)> showExtraTab;
    std::function<void(ui::Node& area)> hideExtraTab;
    // The profile's account controls follow a change of the account's logins.
    std::function<void()> updateAccountControls;
};

class LoginRegisterManager {
  public:
    enum class AreaRegime { Login = 0, Register = 1, ResetPassword = 2, LinkMail = 3 };

    // The five message keys of the string tables.
    static constexpr const char* passwordLess6Key = "Login_PasswordLess6";
    static constexpr const char* passwordDontMacthKey = "Login_PasswordDontMatch";
    static constexpr const char* passwordSentToEmailKey = "Login_PasswordSentToEmail";
    static constexpr const char* incorrectPametersKey = "Login_IncorrectParameters";
    static constexpr const char* invalidEmailOrPasswordKey = "Login_InvalidEmailOrPassword";

    LoginRegisterManager(LoginRegisterNodes& nodes, GameData& data, BackendClient& backend,
                         Preferences& preferences, std::string deviceId, AppEvents& events,
                         ui::Tweens& tweens, LoginLinks links);
    LoginRegisterManager(const LoginRegisterManager&) = delete;
    LoginRegisterManager& operator=(const LoginRegisterManager&) = delete;

    // The notifications' handlers.
    void StartAfterStartDataChecked();
    void LoginAfterRegister();
    void LoadScene();

    // The form's controls and links.
    void RegisterButton();
    void ButtonLogin();
    void ResetPassword();
    void LinkMail();
    void LoadSignUpRegime();
    void LoadLoginRegime();
    void LoadResetPasswordRegime();
    void LoadLinkMailRegime();
    void LogOutAnyway();
    void HideErrorMessage();

    std::optional<AreaRegime> regime() const { return regime_; }

  private:
    void AutoDeviceRegisterLogin();
    void OnAutoDeviceLoginSuccess(const SignInResult& result);
    void LoginWithEmail();
    void OnManualLoginSuccess(const SignInResult& result);
    void GeneralLink();
    void OnLoginSuccess(const SignInResult& result);
    void OnRegisterSuccess(const SignInResult& result);
    void OnMailLinked();
    // False (and the message shown) when the two passwords do not pass the form's checks.
    bool CheckPasswords();
    void LoadRegime(AreaRegime regime);
    void ShowError(const char* key);
    void FadeOut();
    void PlayButtonSound();
    static void LogError(const BackendError& error);
    // Wraps a backend answer so that it is dropped once this manager is gone.
    template <typename F>
    auto Guarded(F f) const;

    LoginRegisterNodes& n_;
    GameData& data_;
    BackendClient& backend_;
    Preferences& preferences_;
    std::string deviceId_;
    ui::Tweens& tweens_;
    LoginLinks links_;
    std::optional<SignInResult> resultBuffer_;
    std::optional<AreaRegime> regime_;
    net::Signal<>* startMenu_;
    net::Subscription startDataChecked_, startDataSaved_, loginDataLoaded_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chess
