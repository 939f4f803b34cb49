/*
 * Sends a scene's player events, main data saves and in-app games to the backend client, holding
 * them back while this object's own sign-in is under way. A public request prepares its payload at
 * once, wraps the client call in a closure and hands it to WhenSignedIn, which runs it, queues it
 * or posts a failure. The answer to SignIn reaches Finish, which records the outcome and then
 * empties the queue in the order the requests came. Succeeded and Failed turn the client's two
 * callbacks into the caller's single Done with a flag and a report.
 */
#include "app/chess-app/device_backend_link.h"

#include "data/main_data_text.h"
#include "platform/log/log.h"

namespace chess {

DeviceBackendLink::DeviceBackendLink(Scheduler& scheduler, BackendClient& client,
                                     std::string deviceId, UserData& userData)
    : scheduler_(scheduler), client_(client), deviceId_(std::move(deviceId)), userData_(userData) {}

void DeviceBackendLink::SignIn() {
    log::Debug("AutoDeviceLogin");
    state_ = State::SigningIn;
    client_.LoginWithDeviceId(
        deviceId_, true,
        [this](const SignInResult& result) {
            log::Debug("OnAutoDeviceLoginSuccess");
            userData_.backendId = result.accountId;
            userData_.entityId = result.entityId;
            Finish(State::SignedIn, "");
        },
        [this](const BackendError& error) {
            const std::string report = error.GenerateErrorReport();
            log::Debug("Error: " + report);
            Finish(State::Failed, report);
        });
}

void DeviceBackendLink::WritePlayerEvent(const std::string& eventName,
                                         const std::map<std::string, int>& body, Done done) {
    BackendClient::EventBody json = BackendClient::EventBody::object();
    for (const auto& [member, value] : body)
        json[member] = value;
    WhenSignedIn(
        [this, eventName, json, done] {
            client_.WritePlayerEvent(eventName, json, Succeeded(done), Failed(done));
        },
        done);
}

void DeviceBackendLink::SaveMainData(const MainData& mainData, Done done) {
    // The text is written now, so a save that waits for the sign-in carries the data as it was at
    // the call and keeps no reference to mainData.
    const std::string text = WriteMainDataText(mainData);
    WhenSignedIn(
        [this, text, done] {
            client_.UpdateUserData({{"MainData", text}}, Succeeded(done), Failed(done));
        },
        done);
}

void DeviceBackendLink::StoreInAppGame(const GameRecord& game, Done done) {
    const nlohmann::json text = WriteGameRecord(game);
    WhenSignedIn(
        [this, text, done] { client_.StoreInAppGame(text, Succeeded(done), Failed(done)); }, done);
}

void DeviceBackendLink::WhenSignedIn(Request request, Done done) {
    if (state_ == State::SigningIn) {
        waiting_.emplace_back(std::move(request), std::move(done));
        return;
    }
    // The client is asked, not state_: when the menu has signed the player in, state_ is still
    // Idle here but requests can go out.
    if (client_.IsSignedIn()) {
        request();
        return;
    }
    // Answered later, like every backend answer, not inside the caller's request.
    const std::string report =
        state_ == State::Failed ? signInError_ : "NotSignedIn: No player is signed in.";
    scheduler_.Post([done = std::move(done), report] { done(false, report); });
}

void DeviceBackendLink::Finish(State state, const std::string& errorReport) {
    state_ = state;
    signInError_ = errorReport;
    // A request's answer may make another request; it goes to the new state directly.
    std::vector<std::pair<Request, Done>> waiting = std::move(waiting_);
    // A moved-from vector has an unspecified content; clearing it makes sure that no request is
    // answered twice.
    waiting_.clear();
    for (auto& [request, done] : waiting) {
        if (state_ == State::SignedIn)
            request();
        else
            done(false, signInError_);
    }
}

BackendClient::OnDone DeviceBackendLink::Succeeded(Done done) {
    return [done = std::move(done)] { done(true, ""); };
}

BackendClient::OnError DeviceBackendLink::Failed(Done done) {
    return [done = std::move(done)](const BackendError& error) {
        done(false, error.GenerateErrorReport());
    };
}

}  // namespace chess
