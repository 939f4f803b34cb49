#pragma once
// The match scene's game backend: the player events and stage saves of the tutorial boards,
// sent for the player the app's backend client has signed in (the menu's sign-in). Opened
// directly without the menu (--scene GamePlay), it signs in with this installation's device
// id itself (creating the account when there is none). Requests made while that sign-in is on
// its way wait for it; when it fails, or nobody is signed in, they fail with the error
// report, so every request gets exactly one answer on the main thread.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/records.h"
#include "match_screen/scene_links.h"
#include "platform/backend/backend_client.h"
#include "platform/schedule/scheduler.h"

namespace chess {

class DeviceBackendLink final : public SceneBackend {
  public:
    // `userData` receives the account and entity ids of the sign-in.
    DeviceBackendLink(Scheduler& scheduler, BackendClient& client, std::string deviceId,
                      UserData& userData);

    // Logs "AutoDeviceLogin" and signs in; "OnAutoDeviceLoginSuccess", or "Error: " and the
    // backend's report.
    void SignIn();

    void WritePlayerEvent(const std::string& eventName, const std::map<std::string, int>& body,
                          Done done) override;
    void SaveMainData(const MainData& mainData, Done done) override;
    void StoreInAppGame(const GameRecord& game, Done done) override;

  private:
    enum class State { Idle, SigningIn, SignedIn, Failed };
    using Request = std::function<void()>;

    // Runs the request now when signed in, keeps it while signing in, fails it otherwise.
    void WhenSignedIn(Request request, Done done);
    void Finish(State state, const std::string& errorReport);
    static BackendClient::OnDone Succeeded(Done done);
    static BackendClient::OnError Failed(Done done);

    Scheduler& scheduler_;
    BackendClient& client_;
    std::string deviceId_;
    UserData& userData_;
    State state_ = State::Idle;
    std::string signInError_;
    std::vector<std::pair<Request, Done>> waiting_;
};

}  // namespace chess
