// The backend client's matchmaking, match-server and lobby calls.
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_parse.h"
#include "platform/backend/request_text.h"

namespace chess {

using nlohmann::json;
using request_text::Body;
using request_text::UrlEncode;

namespace {

// Only the queue name is encoded here; rest is appended as it stands, so it must begin with a
// slash and any id inside it must already have gone through UrlEncode. For queue "ranked" and rest
// "/cancel-all" the path is "/v1/matchmaking/queues/ranked/cancel-all".
std::string QueuePath(const std::string& queueName, const std::string& rest) {
    return "/v1/matchmaking/queues/" + UrlEncode(queueName) + rest;
}

}  // namespace

// Reads entityId_ at the moment of the call, so a request body names whoever is signed in when the
// request is made; signed out, the id is empty. Two string-keyed pairs in braces become a JSON
// object, not an array.
json BackendClient::OwnEntity() const {
    return {{"id", entityId_}, {"type", "title_player_account"}};
}

void BackendClient::CreateMatchmakingTicket(const MatchmakingTicketRequest& request,
                                            OnSuccess<std::string> onTicketId, OnError onError) {
    // Latencies is a list holding a single region object, and json::array says so outright,
    // because nested braces alone can be taken for an object or a copy. Region "eu" with latency
    // 40 is sent as [{"region":"eu","latency":40}].
    const json body = {
        {"queueName", request.queueName},
        {"giveUpAfterSeconds", request.giveUpAfterSeconds},
        {"creator",
         {{"entity", OwnEntity()},
          {"attributes",
           {{"Latencies",
             json::array({{{"region", request.region}, {"latency", request.latency}}})},
            {"Rates", request.rate}}}}}};
    Call(
        "POST", "/v1/matchmaking/tickets", Body(body), Credential::Session,
        [onTicketId = std::move(onTicketId)](const json& answer) {
            // Both at and get throw when the member is missing or has another type, so the handler
            // never sees a half-read answer. The value is read before the handler is tested, and
            // the test is needed because calling an empty std::function throws.
            const std::string id = answer.at("ticketId").get<std::string>();
            if (onTicketId)
                onTicketId(id);
        },
        std::move(onError));
}

// Both names become path segments and are encoded separately, so a slash inside one can't split
// the path. The {} is the empty body of a GET.
void BackendClient::GetMatchmakingTicket(const std::string& queueName, const std::string& ticketId,
                                         OnSuccess<MatchmakingTicket> onSuccess, OnError onError) {
    Call(
        "GET", QueuePath(queueName, "/tickets/" + UrlEncode(ticketId)), {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const MatchmakingTicket ticket = backend_parse::Ticket(answer);
            // The handler gets a reference to a local of this lambda, so it must copy whatever it
            // wants to keep.
            if (onSuccess)
                onSuccess(ticket);
        },
        std::move(onError));
}

void BackendClient::GetMatch(const std::string& queueName, const std::string& matchId,
                             OnSuccess<MatchmakingMatch> onSuccess, OnError onError) {
    Call(
        "GET", QueuePath(queueName, "/matches/" + UrlEncode(matchId)), {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const MatchmakingMatch match = backend_parse::Match(answer);
            if (onSuccess)
                onSuccess(match);
        },
        std::move(onError));
}

void BackendClient::CancelAllMatchmakingTicketsForPlayer(const std::string& queueName,
                                                         OnSuccess<int> onSuccess,
                                                         OnError onError) {
    // The double braces matter: a single pair around the key and value would build a two-element
    // array instead of an object with one member.
    const json body = {{"entity", OwnEntity()}};
    Call(
        "POST", QueuePath(queueName, "/cancel-all"), Body(body), Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            // A count of 0 still reaches onSuccess; having nothing to cancel is not turned into an
            // error here.
            const int cancelled = answer.at("cancelled").get<int>();
            if (onSuccess)
                onSuccess(cancelled);
        },
        std::move(onError));
}

void BackendClient::RequestMultiplayerServer(const std::string& sessionId,
                                             const std::string& buildId,
                                             const std::vector<std::string>& preferredRegions,
                                             OnSuccess<MultiplayerServer> onSuccess,
                                             OnError onError) {
    // The vector becomes a JSON array in the same order, and an empty one is sent as [] rather
    // than left out.
    const json body = {
        {"sessionId", sessionId}, {"buildId", buildId}, {"preferredRegions", preferredRegions}};
    Call(
        "POST", "/v1/multiplayer/servers", Body(body), Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const MultiplayerServer server = backend_parse::Server(answer);
            if (onSuccess)
                onSuccess(server);
        },
        std::move(onError));
}

void BackendClient::CreateLobby(int maxPlayers,
                                const std::map<std::string, std::string>& searchData,
                                OnSuccess<Lobby> onSuccess, OnError onError) {
    const json body = {{"maxPlayers", maxPlayers},
                       {"owner", {{"entity", OwnEntity()}}},
                       {"useConnections", false},
                       {"searchData", searchData}};
    // The answer is read only for the id and connection string; the rest of the Lobby is filled in
    // from the request. So maxPlayers and searchData are captured by value, as the caller's
    // arguments may be gone by then, and this is captured for entityId_, relying on answers being
    // dropped once the client is gone.
    Call(
        "POST", "/v1/lobbies", Body(body), Credential::Session,
        [this, maxPlayers, searchData, onSuccess = std::move(onSuccess)](const json& answer) {
            Lobby lobby;
            lobby.lobbyId = answer.at("lobbyId").get<std::string>();
            lobby.connectionString = answer.at("connectionString").get<std::string>();
            lobby.ownerEntityId = entityId_;
            lobby.maxPlayers = maxPlayers;
            // The creator is the sole member of a new lobby, and the count must agree with the id
            // list below: with maxPlayers 2, one place is left.
            lobby.memberCount = 1;
            lobby.memberEntityIds = {entityId_};
            lobby.searchData = searchData;
            if (onSuccess)
                onSuccess(lobby);
        },
        std::move(onError));
}

void BackendClient::FindLobbies(const std::string& filter, OnSuccess<std::vector<Lobby>> onSuccess,
                                OnError onError) {
    // The whole filter is encoded as one query value, so an & or = in it can't start another
    // parameter. Names must be quoted before this point, since quoting after encoding would alter
    // the grammar.
    Call(
        "GET", "/v1/lobbies?filter=" + UrlEncode(filter), {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            // No matching lobby gives an empty vector through onSuccess, not an error. The handler
            // runs once, after the whole list has been parsed.
            std::vector<Lobby> lobbies;
            for (const json& lobby : answer.at("lobbies"))
                lobbies.push_back(backend_parse::LobbyRecord(lobby));
            if (onSuccess)
                onSuccess(lobbies);
        },
        std::move(onError));
}

void BackendClient::GetLobby(const std::string& lobbyId, OnSuccess<Lobby> onSuccess,
                             OnError onError) {
    Call(
        "GET", "/v1/lobbies/" + UrlEncode(lobbyId), {}, Credential::Session,
        [onSuccess = std::move(onSuccess)](const json& answer) {
            const Lobby lobby = backend_parse::LobbyRecord(answer);
            if (onSuccess)
                onSuccess(lobby);
        },
        std::move(onError));
}

// Takes the connection string, not the lobby id; the id comes back in the answer, and it is what
// GetLobby, UpdateLobby and LeaveLobby expect.
void BackendClient::JoinLobby(const std::string& connectionString, OnSuccess<std::string> onLobbyId,
                              OnError onError) {
    const json body = {{"connectionString", connectionString},
                       {"member", {{"entity", OwnEntity()}}}};
    Call(
        "POST", "/v1/lobbies/join", Body(body), Credential::Session,
        [onLobbyId = std::move(onLobbyId)](const json& answer) {
            const std::string id = answer.at("lobbyId").get<std::string>();
            if (onLobbyId)
                onLobbyId(id);
        },
        std::move(onError));
}

void BackendClient::UpdateLobby(const std::string& lobbyId,
                                const std::map<std::string, std::string>& data, bool makeOwner,
                                OnDone onSuccess, OnError onError) {
    // lobbyData is sent even when the map is empty, as {}, so a call can pass ownership alone. The
    // body isn't const because the owner may still be added.
    json body = {{"member", {{"entity", OwnEntity()}}}, {"lobbyData", data}};
    // Without makeOwner the owner member is absent altogether, rather than null or empty.
    if (makeOwner)
        body["owner"] = {{"entity", OwnEntity()}};
    Call("POST", "/v1/lobbies/" + UrlEncode(lobbyId) + "/update", Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

// The member in the body is the player's own entity, so this call can't name another player to be
// removed.
void BackendClient::LeaveLobby(const std::string& lobbyId, OnDone onSuccess, OnError onError) {
    const json body = {{"member", {{"entity", OwnEntity()}}}};
    Call("POST", "/v1/lobbies/" + UrlEncode(lobbyId) + "/leave", Body(body), Credential::Session,
         Done(std::move(onSuccess)), std::move(onError));
}

}  // namespace chess
