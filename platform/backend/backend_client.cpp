/*
 * Turns player and server operations into HTTP requests and their JSON answers into callbacks. The
 * public methods build a path, a body and a parser for Call, which adds the credential, hands the
 * request to worker_ and sorts the answer into success or error. Sign-ins go through SignInCall,
 * which stores the session and a way to renew it; when a session expires, Call signs in again
 * through RenewSession and repeats the request once. Player methods therefore need an earlier
 * sign-in, while the Server methods need the secret key.
 */
#include "platform/backend/backend_client.h"

#include "platform/backend/backend_parse.h"
#include "platform/backend/http_worker.h"
#include "platform/backend/request_text.h"

namespace chess {

using nlohmann::json;
using request_text::Body;
using request_text::JoinEncoded;
using request_text::UrlEncode;

namespace {

// Gives three kinds of failure one shape: no HTTP status at all, a JSON object with a string in
// error, and anything else. An HTML page with status 502, for example, becomes UnexpectedAnswer
// with 502 kept.
BackendError ToError(const HttpAnswer& answer) {
    if (answer.status == 0)
        return {0, "ConnectionFailed", answer.transportError};
    const json body = backend_parse::ParseAnswer(answer.body);
    // body is const, and reading a missing key with [] is undefined there, so contains has to be
    // asked first.
    if (body.is_object() && body.contains("error") && body["error"].is_string()) {
        return {static_cast<int>(answer.status), body["error"].get<std::string>(),
                body.value("message", std::string())};
    }
    return {static_cast<int>(answer.status), "UnexpectedAnswer",
            "The backend answered without an error report."};
}

}  // namespace

// Code SessionExpired with status 401 and message Expired gives "SessionExpired (401): Expired".
// With status 0 and no message the code stands alone.
std::string BackendError::GenerateErrorReport() const {
    std::string report = code;
    if (httpStatus != 0)
        report += " (" + std::to_string(httpStatus) + ")";
    if (!message.empty())
        report += ": " + message;
    return report;
}

// Members are initialized in the order the class declares them, so settings_ has to be declared
// ahead of worker_, which reads its timeout. A null transport selects the plain HTTP one.
BackendClient::BackendClient(Scheduler& scheduler, BackendClientSettings settings,
                             std::unique_ptr<HttpTransport> transport)
    : scheduler_(scheduler),
      settings_(std::move(settings)),
      worker_(std::make_unique<HttpWorker>(
          scheduler, settings_.timeoutSeconds,
          transport ? std::move(transport) : MakePlainHttpTransport())) {
    while (settings_.url.ends_with('/'))
        settings_.url.pop_back();
}

// Callbacks still under way share this flag and stop when they find it false, so they do not touch
// the destroyed client.
BackendClient::~BackendClient() {
    *alive_ = false;
}

bool BackendClient::FinishRequests(std::chrono::milliseconds limit) {
    return worker_->Finish(limit);
}

// The renewal goes together with the token. Afterwards a player request ends in NotSignedIn
// without being sent, until the next sign-in; the secret key in settings_ is unaffected.
void BackendClient::ForgetAllCredentials() {
    sessionToken_.clear();
    renewal_ = {};
    accountId_.clear();
    entityId_.clear();
}

// Before a sign-in accountId_ is empty and the path has a gap, as in "/v1/players//data". Such a
// path is not sent, because Call refuses a session request while the token is empty.
std::string BackendClient::PlayerPath(const std::string& rest) const {
    return "/v1/players/" + accountId_ + rest;
}

// parse runs on a 2xx answer that is a JSON object, and it is parse that calls the caller's
// success handler. mayRenew permits one renewal; the repeated request passes false, so a second
// SessionExpired is reported instead of going round again.
void BackendClient::Call(const std::string& method, const std::string& path, std::string body,
                         Credential credential, Parse parse, OnError onError, bool mayRenew) {
    // Posts the error rather than calling onError directly, so a refusal reaches the caller
    // through the scheduler and not in the middle of its own call.
    auto fail = [this, alive = alive_](OnError onError, BackendError error) {
        scheduler_.Post([alive, onError = std::move(onError), error = std::move(error)] {
            if (*alive && onError)
                onError(error);
        });
    };
    HttpRequest request;
    request.method = method;
    request.url = settings_.url + path;
    request.headers.push_back("Content-Type: application/json");
    request.headers.push_back("Accept: application/json");
    if (credential == Credential::Session) {
        if (sessionToken_.empty()) {
            return fail(std::move(onError), {0, "NotSignedIn", "No player is signed in."});
        }
        request.headers.push_back("Authorization: Bearer " + sessionToken_);
    } else if (credential == Credential::SecretKey) {
        if (settings_.secretKey.empty()) {
            return fail(std::move(onError), {0, "NoSecretKey", "No developer secret key is set."});
        }
        request.headers.push_back("X-Secret-Key: " + settings_.secretKey);
    }
    // A player request keeps what it needs to go out again after a renewed sign-in.
    std::string retryBody = credential == Credential::Session && mayRenew ? body : std::string();
    // Moved only now, after retryBody has taken its copy.
    request.body = std::move(body);
    // The token this request goes out with. Comparing it with sessionToken_ when the answer
    // arrives shows whether another sign-in has come in between.
    const std::string token = sessionToken_;
    worker_->Send(
        std::move(request), [this, alive = alive_, token, method, path, credential, mayRenew,
                             retryBody = std::move(retryBody), parse = std::move(parse),
                             onError = std::move(onError)](const HttpAnswer& answer) {
            // Has to be the first step, since everything after it uses members of the client.
            if (!*alive)
                return;
            if (answer.status >= 200 && answer.status < 300) {
                const json result = backend_parse::ParseAnswer(answer.body);
                if (result.is_object()) {
                    // Parsers throw on a missing or mistyped field. They read all they need before
                    // calling onSuccess, so an answer they cannot read leads to onError alone; a
                    // new parser has to keep that order.
                    try {
                        parse(result);
                        return;
                    } catch (const json::exception&) {
                        // falls through to the error answer below
                    }
                }
                if (onError) {
                    onError({static_cast<int>(answer.status), "UnexpectedAnswer",
                             "The backend's answer cannot be read."});
                }
                return;
            }
            BackendError error = ToError(answer);
            // An expired session is renewed with the credential of the last sign-in, and the
            // request goes out once more, unnoticed by its caller.
            if (error.code == "SessionExpired" && credential == Credential::Session && mayRenew &&
                sessionToken_ == token && !renewal_.path.empty()) {
                // If sessionToken_ has changed since the request went out, no renewal is started,
                // so a late answer from an old session cannot disturb the current one.
                RenewSession(
                    [this, method, path, retryBody, parse, onError] {
                        // Call reads sessionToken_ afresh, so the repeat carries the new token.
                        // The path still holds the account id from before, which is why
                        // RenewSession insists on the same account.
                        Call(method, path, retryBody, Credential::Session, parse, onError, false);
                    },
                    onError);
                return;
            }
            // A session the backend no longer knows is gone here too, unless a new one came since.
            if ((error.code == "NotSignedIn" || error.code == "SessionExpired") &&
                sessionToken_ == token) {
                // Reached with SessionExpired when there is no renewal to use or when the repeated
                // request has expired as well. Later player calls then fail at once with
                // NotSignedIn.
                ForgetAllCredentials();
            }
            // Called after the credentials are forgotten, so a handler that signs in again does
            // not have its new session wiped.
            if (onError)
                onError(error);
        });
}

// renewal is the request that can restore this session later. It is kept apart from body because
// the two may differ: a registration, for instance, is renewed by an email sign-in.
void BackendClient::SignInCall(const std::string& path, json body, Renewal renewal,
                               OnSuccess<SignInResult> onSuccess, OnError onError) {
    body["titleId"] = settings_.titleId;
    Call(
        "POST", path, Body(body), Credential::None,
        [this, renewal = std::move(renewal), onSuccess = std::move(onSuccess)](const json& answer) {
            // Both reads of the answer come before the first member changes, so an answer that
            // lacks the account or the token leaves the former session as it was.
            SignInResult result = backend_parse::SignIn(answer);
            sessionToken_ = answer.at("sessionToken").get<std::string>();
            accountId_ = result.accountId;
            entityId_ = result.entityId;
            renewal_ = renewal;
            // The session is stored by now, so the handler may make player calls straight away.
            if (onSuccess)
                onSuccess(result);
        },
        std::move(onError));
}

// Sends the stored sign-in again and runs retry once the new token is in place. If the sign-in
// fails, the caller of the expired request gets that error through its own onError.
void BackendClient::RenewSession(std::function<void()> retry, OnError onError) {
    json body = renewal_.body;
    // The stored body has no titleId, because SignInCall adds it to the outgoing body only.
    body["titleId"] = settings_.titleId;
    // Copied before sending, since another sign-in may change accountId_ while this one is under
    // way.
    const std::string accountId = accountId_;
    // Sent without a credential, so a SessionExpired answer to the renewal cannot start another
    // renewal.
    Call(
        "POST", renewal_.path, Body(body), Credential::None,
        [this, accountId, retry = std::move(retry), onError](const json& answer) {
            const SignInResult result = backend_parse::SignIn(answer);
            // The same device or email may lead to another account by now. Repeating the request
            // would then mix one player's path with another's session, so the new token is dropped
            // and the caller gets an error.
            if (result.accountId != accountId) {
                if (onError)
                    onError({0, "SessionExpired", "The renewed sign-in reached another account."});
                return;
            }
            // Stored before retry, which sends the request with whatever sessionToken_ holds.
            // renewal_ stays in place for the next expiry.
            sessionToken_ = answer.at("sessionToken").get<std::string>();
            retry();
        },
        std::move(onError));
}

void BackendClient::LoginWithDeviceId(const std::string& deviceId, bool createAccount,
                                      OnSuccess<SignInResult> onSuccess, OnError onError) {
    // A renewal signs in to the account that exists; it never makes another one.
    SignInCall("/v1/auth/device", {{"deviceId", deviceId}, {"createAccount", createAccount}},
               {"/v1/auth/device", {{"deviceId", deviceId}, {"createAccount", false}}},
               std::move(onSuccess), std::move(onError));
}

void BackendClient::LoginWithEmail(const std::string& email, const std::string& password,
                                   OnSuccess<SignInResult> onSuccess, OnError onError) {
    // One body serves both the sign-in and its renewal, so the email and password stay in renewal_
    // until another sign-in replaces them or the credentials are forgotten.
    const json credential = {{"email", email}, {"password", password}};
    SignInCall("/v1/auth/email", credential, {"/v1/auth/email", credential}, std::move(onSuccess),
               std::move(onError));
}

// Registering creates the account and cannot simply be repeated, so the session is renewed by an
// email sign-in with the same address and password.
void BackendClient::Register(const std::string& email, const std::string& password,
                             const std::string& username, const std::string& displayName,
                             OnSuccess<SignInResult> onSuccess, OnError onError) {
    SignInCall("/v1/auth/register",
               {{"email", email},
                {"password", password},
                {"username", username},
                {"displayName", displayName}},
               {"/v1/auth/email", {{"email", email}, {"password", password}}}, std::move(onSuccess),
               std::move(onError));
}

// Adapts a handler without data to the form Call expects. The content of the answer is ignored,
// but Call still requires a JSON object: a 200 with [] ends in UnexpectedAnswer.
BackendClient::Parse BackendClient::Done(OnDone onSuccess) {
    return [onSuccess = std::move(onSuccess)](const json&) {
        if (onSuccess)
            onSuccess();
    };
}

// Needs no session, as a player without the password cannot sign in. titleId is added by hand
// because this call does not pass through SignInCall.
void BackendClient::SendAccountRecoveryEmail(const std::string& email, OnDone onSuccess,
                                             OnError onError) {
    const json body = {{"titleId", settings_.titleId}, {"email", email}};
    Call("POST", "/v1/auth/recovery", Body(body), Credential::None, Done(std::move(onSuccess)),
         std::move(onError));
}

void BackendClient::AddEmailLogin(const std::string& email, const std::string& password,
                                  const std::string& username, OnDone onSuccess, OnError onError) {
    const json body = {{"email", email}, {"password", password}, {"username", username}};
    Call("POST", PlayerPath("/email-login"), Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::LinkDeviceId(const std::string& deviceId, bool force, OnDone onSuccess,
                                 OnError onError) {
    const json body = {{"deviceId", deviceId}, {"force", force}};
    Call("POST", PlayerPath("/devices"), Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::UnlinkDeviceId(const std::string& deviceId, OnDone onSuccess, OnError onError) {
    const json body = {{"deviceId", deviceId}};
    Call("POST", PlayerPath("/devices/unlink"), Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::UpdateDisplayName(const std::string& displayName, OnDone onSuccess,
                                      OnError onError) {
    const json body = {{"displayName", displayName}};
    Call("POST", PlayerPath("/display-name"), Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

// The id comes from the caller and may name another player, so it is encoded into the path here
// instead of going through PlayerPath. The request still runs under the signed-in player's
// session.
void BackendClient::GetPlayerProfile(const std::string& accountId,
                                     OnSuccess<PlayerProfile> onSuccess, OnError onError) {
    Call(
        "GET", "/v1/players/" + UrlEncode(accountId) + "/profile", {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const PlayerProfile profile = backend_parse::Profile(answer.at("profile"));
            if (onSuccess)
                onSuccess(profile);
        },
        std::move(onError));
}

void BackendClient::UpdateUserData(const UserDataMap& data, OnDone onSuccess, OnError onError) {
    const json body = {{"data", data}};
    Call("POST", PlayerPath("/data"), Body(body), Credential::Session, Done(std::move(onSuccess)),
         std::move(onError));
}

// Asks without a list of keys, unlike ServerGetUserData, which names the ones it wants.
void BackendClient::GetUserData(OnSuccess<UserDataMap> onSuccess, OnError onError) {
    Call(
        "GET", PlayerPath("/data"), {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const auto data = answer.at("data").get<UserDataMap>();
            if (onSuccess)
                onSuccess(data);
        },
        std::move(onError));
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticValue>& statistics,
                                           OnDone onSuccess, OnError onError) {
    const json body = {{"statistics", backend_parse::StatisticsJson(statistics)}};
    Call("POST", PlayerPath("/statistics"), Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::GetPlayerStatistics(const std::vector<std::string>& names,
                                        OnSuccess<std::vector<StatisticValue>> onSuccess,
                                        OnError onError) {
    // The names travel in one query parameter, which is why they are encoded while being joined
    // and not afterwards.
    Call(
        "GET", PlayerPath("/statistics?names=" + JoinEncoded(names)), {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const auto stats = backend_parse::Statistics(answer.at("statistics"));
            if (onSuccess)
                onSuccess(stats);
        },
        std::move(onError));
}

void BackendClient::WritePlayerEvent(const std::string& name, const EventBody& body,
                                     OnDone onSuccess, OnError onError) {
    // Ordered, so the body's members reach the backend in the order they were added.
    const nlohmann::ordered_json request = {{"name", name}, {"body", body}};
    // Dumped directly, because turning it into a plain json object would sort the members by name.
    Call("POST", PlayerPath("/events"), request.dump(), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::StoreInAppGame(const json& game, OnDone onSuccess, OnError onError) {
    Call("POST", PlayerPath("/games"), Body(game), Credential::Session, Done(std::move(onSuccess)),
         std::move(onError));
}

void BackendClient::AddFriend(const std::string& displayName, OnDone onSuccess, OnError onError) {
    const json body = {{"displayName", displayName}};
    Call("POST", PlayerPath("/friends"), Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

// Takes an account id, whereas AddFriend takes a display name, so the two cannot be called with
// the same text.
void BackendClient::RemoveFriend(const std::string& accountId, OnDone onSuccess, OnError onError) {
    Call("DELETE", PlayerPath("/friends/" + UrlEncode(accountId)), {}, Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::GetFriendLeaderboard(const std::string& statistic, int start, int maxCount,
                                         OnSuccess<std::vector<FriendLeaderboardEntry>> onSuccess,
                                         OnError onError) {
    // For wins, 0 and 10 this gives "?statistic=wins&start=0&max=10". The name is free text and
    // needs encoding; the numbers do not.
    const std::string query = "?statistic=" + UrlEncode(statistic) +
                              "&start=" + std::to_string(start) +
                              "&max=" + std::to_string(maxCount);
    Call(
        "GET", PlayerPath("/friends/leaderboard" + query), {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const auto entries = backend_parse::Leaderboard(answer.at("entries"));
            if (onSuccess)
                onSuccess(entries);
        },
        std::move(onError));
}

// The Server methods name the account themselves and use the secret key, so they work with nobody
// signed in. Renewal applies to session requests only, so their errors go straight to onError.
void BackendClient::ServerUpdateUserData(const std::string& accountId, const UserDataMap& data,
                                         OnDone onSuccess, OnError onError) {
    const json body = {{"data", data}};
    Call("POST", "/v1/players/" + UrlEncode(accountId) + "/data", Body(body), Credential::SecretKey,
         Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::ServerGetUserData(const std::string& accountId,
                                      const std::vector<std::string>& keys,
                                      OnSuccess<UserDataMap> onSuccess, OnError onError) {
    Call(
        "GET", "/v1/players/" + UrlEncode(accountId) + "/data?keys=" + JoinEncoded(keys), {},
        Credential::SecretKey,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const auto data = answer.at("data").get<UserDataMap>();
            if (onSuccess)
                onSuccess(data);
        },
        std::move(onError));
}

// Shares its body format with UpdatePlayerStatistics; only the account in the path and the
// credential differ.
void BackendClient::ServerUpdatePlayerStatistics(const std::string& accountId,
                                                 const std::vector<StatisticValue>& statistics,
                                                 OnDone onSuccess, OnError onError) {
    const json body = {{"statistics", backend_parse::StatisticsJson(statistics)}};
    Call("POST", "/v1/players/" + UrlEncode(accountId) + "/statistics", Body(body),
         Credential::SecretKey, Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::ServerGetPlayerStatistics(const std::string& accountId,
                                              const std::vector<std::string>& names,
                                              OnSuccess<std::vector<StatisticValue>> onSuccess,
                                              OnError onError) {
    Call(
        "GET", "/v1/players/" + UrlEncode(accountId) + "/statistics?names=" + JoinEncoded(names),
        {}, Credential::SecretKey,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const auto stats = backend_parse::Statistics(answer.at("statistics"));
            if (onSuccess)
                onSuccess(stats);
        },
        std::move(onError));
}

void BackendClient::ServerWritePlayerEvent(const std::string& accountId, const std::string& name,
                                           const EventBody& body, OnDone onSuccess,
                                           OnError onError) {
    // Ordered for the same reason as in WritePlayerEvent.
    const nlohmann::ordered_json request = {{"name", name}, {"body", body}};
    Call("POST", "/v1/players/" + UrlEncode(accountId) + "/events", request.dump(),
         Credential::SecretKey, Done(std::move(onSuccess)), std::move(onError));
}

void BackendClient::ServerIsSessionMember(const std::string& sessionId,
                                          const std::string& accountId, OnSuccess<bool> onSuccess,
                                          OnError onError) {
    // Both ids are single path segments, and a slash inside one would split it in two if it were
    // not encoded.
    Call(
        "GET", "/v1/server/sessions/" + UrlEncode(sessionId) + "/members/" + UrlEncode(accountId),
        {}, Credential::SecretKey,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            // Not being a member is a successful answer with false; onError is left for requests
            // that failed or could not be read.
            const bool member = answer.at("member").get<bool>();
            if (onSuccess)
                onSuccess(member);
        },
        std::move(onError));
}

}  // namespace chess
