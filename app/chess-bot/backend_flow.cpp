#include "app/chess-bot/backend_flow.h"

#include <chrono>
#include <thread>

#include "app/chess-bot/backend_http.h"
#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "data/progress_text.h"
#include "platform/log/log.h"
#include "platform/random/random.h"

namespace chess::bot {

namespace {

using nlohmann::json;

constexpr const char* kQueue = "DefaultQueue";
constexpr int kTicketPollSeconds = 7;

struct Session {
    BackendHttp http;
    std::string accountId;
    std::string entityId;
};

json Entity(const Session& s) {
    return {{"id", s.entityId}, {"type", "title_player_account"}};
}

bool Failed(const HttpJson& answer) {
    if (answer.status >= 200 && answer.status < 300 && answer.body.is_object())
        return false;
    log::Debug("Error: " + answer.error());
    return true;
}

void Wait(int seconds) {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// A text value of the lobby filter: quoted, every quote doubled, so a name only compares.
std::string FilterText(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

bool SignIn(Session& s, const BackendFlowOptions& o) {
    const HttpJson answer =
        s.http.Post("/v1/auth/device",
                    {{"titleId", o.titleId}, {"deviceId", o.deviceId}, {"createAccount", true}});
    if (Failed(answer))
        return false;
    s.http.SetSessionToken(answer.body.value("sessionToken", ""));
    s.accountId = answer.body.value("accountId", "");
    s.entityId = answer.body.value("entityId", "");
    if (!o.displayName.empty() && Failed(s.http.Post("/v1/players/" + s.accountId + "/display-name",
                                                     {{"displayName", o.displayName}}))) {
        return false;
    }
    // A new account gets what the game writes for a new player: the progress text and the
    // four statistics, which the match server reads back as the player's rating record.
    if (answer.body.value("newlyCreated", false)) {
        GameData gameData;
        LoadGameDataOrExit(gameData);
        const std::string player = "/v1/players/" + s.accountId;
        if (Failed(s.http.Post(
                player + "/data",
                {{"data",
                  {{"ProgressData", WriteProgressText(gameData.newPlayerProgressData)}}}})) ||
            Failed(s.http.Post(
                player + "/statistics",
                {{"statistics", json::array({{{"name", "Rate"}, {"value", o.rate}},
                                             {{"name", "Wins"}, {"value", 0}},
                                             {{"name", "Losses"}, {"value", 0}},
                                             {{"name", "EnterCount"}, {"value", 1}}})}}))) {
            return false;
        }
    }
    log::Debug("Signed in " + s.entityId);
    return true;
}

std::optional<MatchTarget> RequestServer(Session& s, const BackendFlowOptions& o,
                                         MultiplayerMode mode) {
    Random random(std::random_device{}());
    const HttpJson answer =
        s.http.Post("/v1/multiplayer/servers", {{"sessionId", NewUuid(random)},
                                                {"preferredRegions", json::array({"EastUs"})},
                                                {"buildId", o.buildId}});
    if (Failed(answer))
        return std::nullopt;
    MatchTarget target;
    target.host = answer.body.value("ipv4Address", "");
    target.port = static_cast<uint16_t>(answer.body["ports"][0].value("num", 0));
    target.sessionId = answer.body.value("sessionId", "");
    target.accountId = s.accountId;
    target.mode = mode;
    return target;
}

std::optional<MatchTarget> Queue(Session& s, const BackendFlowOptions& o) {
    const int limit = o.maxWaitSeconds > 0 ? o.maxWaitSeconds : MaxWaitingTime(o.rate);
    log::Debug("Submitting Ticket");
    const HttpJson created =
        s.http.Post("/v1/matchmaking/tickets",
                    {{"queueName", kQueue},
                     {"giveUpAfterSeconds", 120},
                     {"creator",
                      {{"entity", Entity(s)},
                       {"attributes",
                        {{"Latencies", json::array({{{"region", o.region}, {"latency", 100}}})},
                         {"Rates", o.rate}}}}}});
    if (Failed(created))
        return std::nullopt;
    const std::string ticketId = created.body.value("ticketId", "");
    log::Debug("Ticket created");
    for (int waited = 0; waited <= limit; ++waited) {
        if (waited % kTicketPollSeconds == 0) {
            const HttpJson ticket = s.http.Get(std::string("/v1/matchmaking/queues/") + kQueue +
                                               "/tickets/" + ticketId);
            if (!Failed(ticket)) {
                const std::string status = ticket.body.value("status", "");
                log::Debug("status: " + status);
                if (status == "Matched") {
                    log::Debug("Starting Match");
                    const HttpJson match =
                        s.http.Get(std::string("/v1/matchmaking/queues/") + kQueue + "/matches/" +
                                   ticket.body.value("matchId", ""));
                    if (Failed(match))
                        return std::nullopt;
                    const json& members = match.body["members"];
                    log::Debug(members[0]["entity"].value("id", "") + "vs" +
                               members[1]["entity"].value("id", ""));
                    const json& server = match.body["serverDetails"];
                    MatchTarget target;
                    target.host = server.value("ipv4Address", "");
                    target.port = static_cast<uint16_t>(server["ports"][0].value("num", 0));
                    target.sessionId = match.body.value("matchId", "");
                    target.accountId = s.accountId;
                    return target;
                }
            }
        }
        Wait(1);
    }
    // Nobody in time: the AI on an allocated server.
    if (!Failed(s.http.Post(std::string("/v1/matchmaking/queues/") + kQueue + "/cancel-all",
                            {{"entity", Entity(s)}}))) {
        log::Debug("Matchmaking ticket cancelled.");
    }
    return RequestServer(s, o, MultiplayerMode::GlobalvsAI);
}

std::optional<MatchTarget> FromLobbyData(const json& data, const std::string& accountId) {
    if (!data.is_object() || !data.contains("SessionID"))
        return std::nullopt;
    MatchTarget target;
    target.host = data.value("Address", "");
    target.port = static_cast<uint16_t>(std::atoi(data.value("Port", "0").c_str()));
    target.sessionId = data.value("SessionID", "");
    target.accountId = accountId;
    target.vsFriend = true;
    return target;
}

std::optional<MatchTarget> Invite(Session& s, const BackendFlowOptions& o) {
    log::Debug("Create Lobby " + o.friendName);
    const HttpJson created = s.http.Post(
        "/v1/lobbies",
        {{"maxPlayers", 2},
         {"owner", {{"entity", Entity(s)}}},
         {"useConnections", false},
         {"searchData", {{"string_key1", o.friendName}, {"string_key2", o.displayName}}}});
    if (Failed(created))
        return std::nullopt;
    log::Debug("Lobby created!");
    const std::string lobbyId = created.body.value("lobbyId", "");
    const int watches = o.maxWaitSeconds > 0 ? o.maxWaitSeconds / o.findLobbyInterval : 3;
    for (int i = 0; i < watches; ++i) {
        const HttpJson lobby = s.http.Get("/v1/lobbies/" + lobbyId);
        if (!Failed(lobby)) {
            log::Debug("Got Lobby Update as Inviter");
            if (auto target = FromLobbyData(lobby.body["lobbyData"], s.accountId)) {
                log::Debug("Go to GamePlay");
                return target;
            }
        }
        Wait(o.findLobbyInterval);
    }
    log::Debug("Invitation not accepted in time");
    return std::nullopt;
}

std::optional<MatchTarget> Accept(Session& s, const BackendFlowOptions& o) {
    const int limit = o.maxWaitSeconds > 0 ? o.maxWaitSeconds : 60;
    const std::string filter = "string_key1 eq " + FilterText(o.displayName);
    for (int waited = 0; waited <= limit; waited += o.findLobbyInterval) {
        const HttpJson found = s.http.Get("/v1/lobbies?filter=" + UrlEncode(filter));
        if (!Failed(found) && !found.body["lobbies"].empty()) {
            log::Debug("There is Lobby!");
            const HttpJson joined = s.http.Post(
                "/v1/lobbies/join",
                {{"connectionString", found.body["lobbies"][0].value("connectionString", "")},
                 {"member", {{"entity", Entity(s)}}}});
            if (Failed(joined))
                return std::nullopt;
            log::Debug("In Lobby!");
            auto target = RequestServer(s, o, MultiplayerMode::GlobalClient);
            if (!target)
                return std::nullopt;
            log::Debug("OnRequestMultiplayerServer");
            const HttpJson updated =
                s.http.Post("/v1/lobbies/" + joined.body.value("lobbyId", "") + "/update",
                            {{"member", {{"entity", Entity(s)}}},
                             {"owner", {{"entity", Entity(s)}}},
                             {"lobbyData",
                              {{"Address", target->host},
                               {"Port", std::to_string(target->port)},
                               {"SessionID", target->sessionId}}}});
            if (!Failed(updated))
                log::Debug("Lobby updated!");
            target->vsFriend = true;
            return target;
        }
        Wait(o.findLobbyInterval);
    }
    log::Debug("No invitation came");
    return std::nullopt;
}

}  // namespace

int MaxWaitingTime(int rate) {
    const float limit = static_cast<float>(rate - 500) / 1500.0f * 70.0f;
    return std::max(7, static_cast<int>(limit));
}

std::optional<MatchTarget> RunBackendFlow(const BackendFlowOptions& options) {
    Session session{BackendHttp(options.backendUrl), {}, {}};
    if (!SignIn(session, options))
        return std::nullopt;
    switch (options.flow) {
        case BackendFlow::Queue:
            return Queue(session, options);
        case BackendFlow::VsAI:
            return RequestServer(session, options, MultiplayerMode::GlobalvsAI);
        case BackendFlow::Invite:
            return Invite(session, options);
        case BackendFlow::Accept:
            return Accept(session, options);
    }
    return std::nullopt;
}

}  // namespace chess::bot
