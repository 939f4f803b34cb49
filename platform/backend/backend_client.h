#pragma once
// The game's client of chess-backend. Every operation is asynchronous: the request goes out on
// the client's worker thread and exactly one of its two answers (success or error) runs later
// on the main thread, through the scheduler. Requests go out in the order they were made.
//
// The session of the signed-in player lives here, in memory only: IsSignedIn tells whether
// there is one, ForgetAllCredentials drops it. A session that runs out is renewed by signing
// in again with the credential of the last sign-in, and the refused request is sent again,
// so callers never see the expiry. Player operations need a session; the Server*
// operations need the developer secret key of the settings instead and act for any account.
// An answer whose client is gone is dropped; the scheduler must outlive the client.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/backend_types.h"
#include "platform/backend/defaults.h"
#include "platform/backend/http_transport.h"
#include "platform/backend/multiplayer_types.h"
#include "platform/schedule/scheduler.h"
#include "platform/text/filter_text.h"

namespace chess {

class HttpWorker;

struct BackendClientSettings {
    std::string url = backend_defaults::kUrl;
    std::string titleId = backend_defaults::kTitleId;
    std::string secretKey;  // only the match server has one
    long timeoutSeconds = 15;
};

class BackendClient {
  public:
    template <typename T>
    using OnSuccess = std::function<void(const T&)>;
    using OnDone = std::function<void()>;
    using OnError = std::function<void(const BackendError&)>;
    using UserDataMap = std::map<std::string, std::string>;
    using EventBody = nlohmann::ordered_json;  // keeps the order the members were added in

    // Speaks plain HTTP unless given another transport (one that speaks TLS too, for a
    // backend reached over the internet).
    BackendClient(Scheduler& scheduler, BackendClientSettings settings,
                  std::unique_ptr<HttpTransport> transport = nullptr);
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // Waits, at most `limit`, until the requests made so far have been answered (their
    // answers are not delivered): for the program's end. Answers false when some were out.
    bool FinishRequests(std::chrono::milliseconds limit);

    // --- sign-in (each carries the title id); a success signs the player in
    void LoginWithDeviceId(const std::string& deviceId, bool createAccount,
                           OnSuccess<SignInResult> onSuccess, OnError onError);
    void LoginWithEmail(const std::string& email, const std::string& password,
                        OnSuccess<SignInResult> onSuccess, OnError onError);
    void Register(const std::string& email, const std::string& password,
                  const std::string& username, const std::string& displayName,
                  OnSuccess<SignInResult> onSuccess, OnError onError);
    void SendAccountRecoveryEmail(const std::string& email, OnDone onSuccess, OnError onError);

    bool IsSignedIn() const { return !sessionToken_.empty(); }
    // The signed-in player's account id and entity id (empty when signed out).
    const std::string& AccountId() const { return accountId_; }
    const std::string& EntityId() const { return entityId_; }
    void ForgetAllCredentials();

    // --- the signed-in player's account
    void AddEmailLogin(const std::string& email, const std::string& password,
                       const std::string& username, OnDone onSuccess, OnError onError);
    // force moves a device id linked to another account over to this one.
    void LinkDeviceId(const std::string& deviceId, bool force, OnDone onSuccess, OnError onError);
    void UnlinkDeviceId(const std::string& deviceId, OnDone onSuccess, OnError onError);
    void UpdateDisplayName(const std::string& displayName, OnDone onSuccess, OnError onError);
    void GetPlayerProfile(const std::string& accountId, OnSuccess<PlayerProfile> onSuccess,
                          OnError onError);

    // --- the signed-in player's data
    void UpdateUserData(const UserDataMap& data, OnDone onSuccess, OnError onError);
    void GetUserData(OnSuccess<UserDataMap> onSuccess, OnError onError);
    void UpdatePlayerStatistics(const std::vector<StatisticValue>& statistics, OnDone onSuccess,
                                OnError onError);
    void GetPlayerStatistics(const std::vector<std::string>& names,
                             OnSuccess<std::vector<StatisticValue>> onSuccess, OnError onError);
    void WritePlayerEvent(const std::string& name, const EventBody& body, OnDone onSuccess,
                          OnError onError);

    // A rated match against the AI played inside the app, whole (its JSON form is the match
    // library's game record): the backend replays it and stores the results itself.
    void StoreInAppGame(const nlohmann::json& game, OnDone onSuccess, OnError onError);

    // --- friends
    void AddFriend(const std::string& displayName, OnDone onSuccess, OnError onError);
    void RemoveFriend(const std::string& accountId, OnDone onSuccess, OnError onError);
    void GetFriendLeaderboard(const std::string& statistic, int start, int maxCount,
                              OnSuccess<std::vector<FriendLeaderboardEntry>> onSuccess,
                              OnError onError);

    // --- the matchmaking queue; entities are the signed-in player's own
    void CreateMatchmakingTicket(const MatchmakingTicketRequest& request,
                                 OnSuccess<std::string> onTicketId, OnError onError);
    void GetMatchmakingTicket(const std::string& queueName, const std::string& ticketId,
                              OnSuccess<MatchmakingTicket> onSuccess, OnError onError);
    void GetMatch(const std::string& queueName, const std::string& matchId,
                  OnSuccess<MatchmakingMatch> onSuccess, OnError onError);
    // Answers how many waiting tickets of the player were cancelled.
    void CancelAllMatchmakingTicketsForPlayer(const std::string& queueName,
                                              OnSuccess<int> onSuccess, OnError onError);

    // --- match servers: the player becomes a member of the session
    void RequestMultiplayerServer(const std::string& sessionId, const std::string& buildId,
                                  const std::vector<std::string>& preferredRegions,
                                  OnSuccess<MultiplayerServer> onSuccess, OnError onError);

    // --- lobbies; the filter is the backend's grammar, with names written by QuoteFilterText
    void CreateLobby(int maxPlayers, const std::map<std::string, std::string>& searchData,
                     OnSuccess<Lobby> onSuccess, OnError onError);  // id and connection string
    void FindLobbies(const std::string& filter, OnSuccess<std::vector<Lobby>> onSuccess,
                     OnError onError);
    void GetLobby(const std::string& lobbyId, OnSuccess<Lobby> onSuccess, OnError onError);
    void JoinLobby(const std::string& connectionString, OnSuccess<std::string> onLobbyId,
                   OnError onError);
    // Writes lobby data ("" removes a key); makeOwner passes ownership to the player.
    void UpdateLobby(const std::string& lobbyId, const std::map<std::string, std::string>& data,
                     bool makeOwner, OnDone onSuccess, OnError onError);
    void LeaveLobby(const std::string& lobbyId, OnDone onSuccess, OnError onError);

    // --- server-side, with the developer secret key, for any account
    void ServerUpdateUserData(const std::string& accountId, const UserDataMap& data,
                              OnDone onSuccess, OnError onError);
    void ServerGetUserData(const std::string& accountId, const std::vector<std::string>& keys,
                           OnSuccess<UserDataMap> onSuccess, OnError onError);
    void ServerUpdatePlayerStatistics(const std::string& accountId,
                                      const std::vector<StatisticValue>& statistics,
                                      OnDone onSuccess, OnError onError);
    void ServerGetPlayerStatistics(const std::string& accountId,
                                   const std::vector<std::string>& names,
                                   OnSuccess<std::vector<StatisticValue>> onSuccess,
                                   OnError onError);
    void ServerWritePlayerEvent(const std::string& accountId, const std::string& name,
                                const EventBody& body, OnDone onSuccess, OnError onError);
    // Whether the account belongs to the match session (matched ticket, allocated server or
    // lobby of that session).
    void ServerIsSessionMember(const std::string& sessionId, const std::string& accountId,
                               OnSuccess<bool> onSuccess, OnError onError);

  private:
    enum class Credential { None, Session, SecretKey };
    using Parse = std::function<void(const nlohmann::json& body)>;

    // The sign-in that renews an expired session: its route and body (without the title id).
    struct Renewal {
        std::string path;
        nlohmann::json body;
    };

    // Sends one request; a 2xx answer with a JSON object goes to parse, anything else to
    // onError. A player request refused with SessionExpired renews the session first and
    // goes out once more (mayRenew false for that second time).
    void Call(const std::string& method, const std::string& path, std::string body,
              Credential credential, Parse parse, OnError onError, bool mayRenew = true);
    void SignInCall(const std::string& path, nlohmann::json body, Renewal renewal,
                    OnSuccess<SignInResult> onSuccess, OnError onError);
    // Signs in again with the last sign-in's credential, then runs retry; a failure goes to
    // onError.
    void RenewSession(std::function<void()> retry, OnError onError);
    // The answer of an operation that only succeeds or fails.
    static Parse Done(OnDone onSuccess);
    std::string PlayerPath(const std::string& rest) const;
    nlohmann::json OwnEntity() const;

    Scheduler& scheduler_;
    BackendClientSettings settings_;
    std::string sessionToken_;
    std::string accountId_;
    std::string entityId_;
    Renewal renewal_;  // kept in memory only, like the session; never logged
    std::unique_ptr<HttpWorker> worker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chess
