// Lobbies: create, find by filter, get, join by connection string, update, leave.
#include "backend/accounts/crypto.h"
#include "backend/accounts/validation.h"
#include "backend/api/multiplayer.h"
#include "backend/lobbies/lobby_filter.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

constexpr int64_t kMaxPlayersMax = 16;
constexpr size_t kSearchValueMax = 256;
// Limits the keys of one update request and is also handed to the store as the limit for the lobby
// as a whole.
constexpr size_t kLobbyDataKeysMax = 30;
constexpr size_t kLobbyDataValueMax = 1024;
constexpr int64_t kFindLimit = 50;

// Search values: up to kSearchValueMax bytes of text without control characters.
bool IsSearchValue(const std::string& value) {
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
    // there, count as below 0x20 and be refused.
    return value.size() <= kSearchValueMax && std::none_of(value.begin(), value.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
           });
}

json SearchJson(const LobbyRecord& lobby) {
    return {{"string_key1", lobby.stringKey1}, {"string_key2", lobby.stringKey2}};
}

json OwnerJson(const LobbyRecord& lobby) {
    // A lobby without an owner shows a JSON null, so the "owner" member is present in the answer
    // either way.
    if (lobby.ownerEntityId.empty())
        return nullptr;
    return {{"entity", EntityJson(lobby.ownerEntityId)}};
}

// Checks the whole request before it touches the lobbies in the store, so a refused request
// neither creates a lobby nor clears expired ones. The caller becomes both the owner and the first
// member.
void CreateLobby(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const json* entity = EntityOf(*body, "owner");
    const auto caller = AuthorizeEntity(mp.ctx, req, res, entity ? *entity : json());
    if (!caller)
        return;
    const auto maxPlayers = body->find("maxPlayers");
    // The type is tested before the range, so 4.5 and "4" are refused as well as 0 and 17; 1 to 16
    // pass.
    if (maxPlayers == body->end() || !maxPlayers->is_number_integer() || *maxPlayers < 1 ||
        *maxPlayers > kMaxPlayersMax) {
        return InvalidParameter(res, "maxPlayers");
    }
    // Membership never follows a connection here: members join and leave explicitly.
    if (body->value("useConnections", false))
        return InvalidParameter(res, "useConnections (connections are off)");
    LobbyRecord lobby;
    // Search data is optional, but once given it must be an object with no keys besides the two
    // known ones. An unknown key is refused by name instead of being dropped silently.
    if (const auto search = body->find("searchData"); search != body->end()) {
        if (!search->is_object())
            return InvalidParameter(res, "searchData");
        for (const auto& [key, value] : search->items()) {
            if (!value.is_string() || !IsSearchValue(value.get<std::string>()) ||
                (key != "string_key1" && key != "string_key2")) {
                return InvalidParameter(res, "searchData." + key);
            }
            (key == "string_key1" ? lobby.stringKey1 : lobby.stringKey2) = value;
        }
    }
    const int64_t now = mp.ctx.now();
    mp.ctx.store.DeleteExpiredLobbies(now);
    // The lobby routes match exactly 32 hexadecimal digits, so the two joined ids must have that
    // form; a lobby with an id of another shape could not be reached by its path.
    lobby.lobbyId = NewId() + NewId();
    lobby.connectionString = NewToken();
    // Owner and member come from the authorised caller, not straight from the body.
    lobby.ownerEntityId = caller->entityId;
    lobby.maxPlayers = maxPlayers->get<int64_t>();
    lobby.members = {{caller->entityId, caller->accountId}};
    lobby.createdAt = now;
    // With a lifetime of 600 seconds, a lobby created at 1000 gets 1600. UpdateLobby works out the
    // same sum from its own time and passes it to the store.
    lobby.expiresAt = now + mp.ctx.settings.lobbyLifetimeSeconds;
    if (!mp.ctx.store.CreateLobby(lobby)) {
        log::Debug("Lobby not created: its id was taken");
        return SendError(res, {500, "InternalError", "The lobby could not be created."});
    }
    SendJson(res, {{"lobbyId", lobby.lobbyId}, {"connectionString", lobby.connectionString}}, 201);
}

void FindLobbies(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    // No account is named, so any player with a live session may search, while a request with the
    // developer secret key is refused.
    if (!Authorize(mp.ctx, req, res, Allow::PlayerOnly))
        return;
    std::string error;
    const auto conditions = ParseLobbyFilter(req.get_param_value("filter"), error);
    if (!conditions) {
        return SendError(res, {400, "InvalidFilter", "The filter does not parse: " + error + "."});
    }
    json lobbies = json::array();
    // The store receives the current time and the limit of 50. The answer does not say whether
    // more lobbies matched, and it gives the number of members rather than who they are.
    for (const LobbyRecord& lobby :
         mp.ctx.store.FindLobbies(*conditions, mp.ctx.now(), kFindLimit)) {
        lobbies.push_back({{"lobbyId", lobby.lobbyId},
                           {"connectionString", lobby.connectionString},
                           {"owner", OwnerJson(lobby)},
                           {"maxPlayers", lobby.maxPlayers},
                           {"memberCount", lobby.members.size()},
                           {"searchData", SearchJson(lobby)}});
    }
    SendJson(res, {{"lobbies", std::move(lobbies)}});
}

// Reads the calling entity from the named body member and has it authorised. When EntityOf finds
// none, a null JSON value goes on, so AuthorizeEntity decides that case too. The handlers return
// at once on an empty result and rely on the refusal having been answered.
std::optional<EntityCaller> CallerAsMember(Multiplayer& mp, const httplib::Request& req,
                                           httplib::Response& res, const json& body,
                                           const char* member) {
    const json* entity = EntityOf(body, member);
    return AuthorizeEntity(mp.ctx, req, res, entity ? *entity : json());
}

void GetLobby(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto caller = Authorize(mp.ctx, req, res, Allow::PlayerOnly);
    if (!caller)
        return;
    // Membership is compared by account id, because Authorize yields the player's account and no
    // entity. An unknown id and a lobby of other players get the same 404, so the answer does not
    // tell them apart.
    const auto lobby = mp.ctx.store.GetLobby(req.matches[1], mp.ctx.now());
    // Only members read a lobby's data; to anyone else it does not exist.
    if (!lobby ||
        std::none_of(lobby->members.begin(), lobby->members.end(),
                     [&](const LobbyMember& m) { return m.accountId == caller->accountId; })) {
        return SendError(res, {404, "LobbyNotFound", "No lobby has this id."});
    }
    // Members are shown by entity; their account ids stay out of the answer.
    json members = json::array();
    for (const LobbyMember& m : lobby->members)
        members.push_back({{"entity", EntityJson(m.entityId)}});
    SendJson(res, {{"lobbyId", lobby->lobbyId},
                   {"connectionString", lobby->connectionString},
                   {"owner", OwnerJson(*lobby)},
                   {"maxPlayers", lobby->maxPlayers},
                   {"members", std::move(members)},
                   {"searchData", SearchJson(*lobby)},
                   {"lobbyData", lobby->lobbyData}});
}

void JoinLobby(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const auto caller = CallerAsMember(mp, req, res, *body, "member");
    if (!caller)
        return;
    const auto connection = TextMember(*body, "connectionString", res);
    if (!connection)
        return;
    std::string lobbyId;
    // The connection string alone picks the lobby, so the store hands its id back through lobbyId
    // for the answer. The store also reports a full lobby itself, so this handler has no separate
    // count that could be stale by the time of the join.
    switch (mp.ctx.store.JoinLobby(*connection, {caller->entityId, caller->accountId}, mp.ctx.now(),
                                   lobbyId)) {
        case JoinResult::NotFound:
            return SendError(res, {404, "LobbyNotFound", "No lobby has this connection string."});
        case JoinResult::Full:
            return SendError(res, {409, "LobbyFull", "The lobby is full."});
        case JoinResult::Joined:
        // Joining twice succeeds with the same answer, so a client that lost the first reply can
        // simply send again.
        case JoinResult::AlreadyMember:
            return SendJson(res, {{"lobbyId", lobbyId}});
    }
}

// Changes a lobby's data, its owner or both. Both parts are read and checked in full before the
// store is called, so one bad key leaves the lobby as it was. A part missing from the body reaches
// the store as an empty map or an empty optional.
void UpdateLobby(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const auto caller = CallerAsMember(mp, req, res, *body, "member");
    if (!caller)
        return;
    std::map<std::string, std::string> data;
    if (const auto found = body->find("lobbyData"); found != body->end()) {
        // 30 keys pass and 31 are refused before any key is looked at.
        if (!found->is_object() || found->size() > kLobbyDataKeysMax)
            return InvalidParameter(res, "lobbyData");
        for (const auto& [key, value] : found->items()) {
            // The string test must stand before the size test, since get throws on another type.
            // The size counts bytes, not characters: 1024 pass, 1025 do not.
            if (!IsValidName(key) || !value.is_string() ||
                value.get<std::string>().size() > kLobbyDataValueMax) {
                return InvalidParameter(res, "lobbyData." + key);
            }
            data[key] = value;
        }
    }
    std::optional<std::string> owner;
    // Presence is tested apart from validity: a missing owner means no change of owner, while a
    // malformed one is refused instead of being ignored.
    if (body->contains("owner")) {
        const json* entity = EntityOf(*body, "owner");
        // The order of the tests matters: value throws on anything but an object, and reading a
        // missing key with [] from a const json is undefined, so contains comes first.
        if (!entity || !entity->is_object() || entity->value("type", "") != kEntityType ||
            !entity->contains("id") || !(*entity)["id"].is_string()) {
            return InvalidParameter(res, "owner");
        }
        owner = (*entity)["id"].get<std::string>();
    }
    const int64_t now = mp.ctx.now();
    // The key limit goes along because the request's own count is not enough: 20 stored keys and
    // 15 new ones each stay under 30 but would make 35 together. The caller is identified by
    // entity here, not by account as in GetLobby.
    switch (mp.ctx.store.UpdateLobby(req.matches[1], caller->entityId, data, owner,
                                     kLobbyDataKeysMax, now,
                                     now + mp.ctx.settings.lobbyLifetimeSeconds)) {
        case LobbyUpdateResult::NotFound:
        // A caller who is no member gets the answer for an unknown id, as in GetLobby, so the
        // refusal does not reveal that the lobby exists.
        case LobbyUpdateResult::NotMember:
            return SendError(res, {404, "LobbyNotFound", "No lobby has this id."});
        case LobbyUpdateResult::NotOwner:
            return SendError(res, {403, "NotLobbyOwner", "Only the owner passes ownership on."});
        case LobbyUpdateResult::OwnerNotMember:
            return SendError(res, {400, "OwnerNotMember", "The new owner is not a member."});
        case LobbyUpdateResult::TooManyKeys:
            return SendError(res, {400, "TooManyKeys", "The lobby would hold too many keys."});
        // The other results have returned, so the session step below runs only after a stored
        // update.
        case LobbyUpdateResult::Updated:
            break;
    }
    // The server a member requested for this session is the lobby's: every member may join it.
    if (const auto session = data.find("SessionID");
        session != data.end() && IsValidSessionId(session->second) &&
        mp.ctx.store.IsSessionMember(session->second, caller->accountId)) {
        // The members are read after the update, so they are the lobby's current ones and not a
        // list the client sent. The caller had to belong to the session already, so naming a
        // stranger's session adds nobody. If the lobby is gone by now, the step is skipped and the
        // update still answers success.
        if (const auto lobby = mp.ctx.store.GetLobby(req.matches[1], now)) {
            for (const LobbyMember& m : lobby->members)
                mp.ctx.store.AddSessionMember(session->second, m.accountId, now);
        }
    }
    SendJson(res, json::object());
}

void LeaveLobby(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const auto caller = CallerAsMember(mp, req, res, *body, "member");
    if (!caller)
        return;
    // Leaving a lobby one is not in leaves one out of it: the same answer.
    mp.ctx.store.LeaveLobby(req.matches[1], caller->entityId);
    SendJson(res, json::object());
}

}  // namespace

// Ties the lobby paths to their handlers, with the shared Multiplayer object bound into each.
void AddLobbyRoutes(httplib::Server& server, Multiplayer& mp) {
    // The one group in this pattern is the lobby id that the handlers read as matches[1]; a group
    // added before it would shift that index. "join" is not 32 hexadecimal digits, so the join
    // path cannot be taken for a lobby.
    constexpr const char* kLobby = R"(/v1/lobbies/([0-9A-F]{32}))";
    server.Post("/v1/lobbies", Bind(mp, CreateLobby));
    server.Get("/v1/lobbies", Bind(mp, FindLobbies));
    server.Post("/v1/lobbies/join", Bind(mp, JoinLobby));
    server.Get(kLobby, Bind(mp, GetLobby));
    server.Post(std::string(kLobby) + "/update", Bind(mp, UpdateLobby));
    server.Post(std::string(kLobby) + "/leave", Bind(mp, LeaveLobby));
}

}  // namespace chess::backend
