/*
 * Turns the backend's JSON text into the client's records, and a list of statistics back into
 * JSON. ParseAnswer comes first and reports bad text through a discarded value rather than an
 * exception; the record readers then take the parsed value. They read required members with at()
 * and get(), which throw when a member is missing or has the wrong type. Optional members go
 * through OptionalText, TextOrEmpty, TextMap or a find(), so their absence leaves an empty field.
 * No state is kept between calls.
 */
#include "platform/backend/backend_parse.h"

#include "platform/json/json_depth.h"

namespace chess::backend_parse {

using nlohmann::json;

namespace {

// Treats a missing member and an explicit null alike. A member of another type, such as a number,
// still throws from get().
std::optional<std::string> OptionalText(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->get<std::string>();
}

// Folds missing, null and "" into one result, so use OptionalText where the caller must tell an
// absent text from an empty one.
std::string TextOrEmpty(const json& object, const char* name) {
    return OptionalText(object, name).value_or(std::string());
}

constexpr int kMaxAnswerDepth = 16;

// {"entity": {"id": ...}} -> the id; an owner that left is null.
std::string EntityId(const json& holder) {
    if (holder.is_null())
        return {};
    return holder.at("entity").at("id").get<std::string>();
}

// {"ipv4Address", "ports": [{"num"}], "region"} of a match or an allocated server.
ServerDetails Details(const json& server) {
    // Takes the first entry of "ports" and ignores later ones; an empty array throws from at(0).
    return {server.at("ipv4Address").get<std::string>(),
            server.at("ports").at(0).at("num").get<int>(), TextOrEmpty(server, "region")};
}

std::map<std::string, std::string> TextMap(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end())
        return {};
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : found->items()) {
        // Null values are left out, so {"a": "1", "b": null} gives a map with just "a".
        if (!value.is_null())
            out[key] = value.get<std::string>();
    }
    return out;
}

}  // namespace

json ParseAnswer(const std::string& text) {
    // The depth check has to come before the parse, because it is what bounds the parser's
    // recursion.
    if (!NestedWithin(text, kMaxAnswerDepth))
        return json(json::value_t::discarded);
    // The false turns off exceptions, so malformed text gives a discarded value, the same result
    // as text nested too deeply.
    return json::parse(text, nullptr, false);
}

PlayerProfile Profile(const json& profile) {
    PlayerProfile out;
    out.accountId = profile.at("accountId").get<std::string>();
    out.entityId = profile.at("entityId").get<std::string>();
    out.displayName = OptionalText(profile, "displayName");
    if (const auto linked = profile.find("linkedAccounts"); linked != profile.end()) {
        for (const json& account : *linked) {
            out.linkedAccounts.push_back(
                {account.at("platform").get<std::string>(), TextOrEmpty(account, "email"),
                 TextOrEmpty(account, "username"), TextOrEmpty(account, "deviceId")});
        }
    }
    if (const auto emails = profile.find("contactEmails"); emails != profile.end()) {
        for (const json& email : *emails)
            out.contactEmails.push_back(email.at("email"));
    }
    return out;
}

SignInResult SignIn(const json& answer) {
    SignInResult result;
    result.accountId = answer.at("accountId").get<std::string>();
    result.entityId = answer.at("entityId").get<std::string>();
    result.newlyCreated = answer.at("newlyCreated").get<bool>();
    result.profile = Profile(answer.at("profile"));
    // Without "accountInfo" both username and email stay unset, and the sign-in still succeeds.
    if (const auto info = answer.find("accountInfo"); info != answer.end()) {
        result.username = OptionalText(*info, "username");
        result.email = OptionalText(*info, "email");
    }
    return result;
}

std::vector<StatisticValue> Statistics(const json& list) {
    std::vector<StatisticValue> out;
    for (const json& item : list) {
        out.push_back({item.at("name").get<std::string>(), item.at("value").get<int64_t>()});
    }
    return out;
}

json StatisticsJson(const std::vector<StatisticValue>& statistics) {
    // Starting from an explicit array makes an empty list serialise as [] rather than null.
    json list = json::array();
    for (const StatisticValue& stat : statistics) {
        list.push_back({{"name", stat.name}, {"value", stat.value}});
    }
    return list;
}

std::vector<FriendLeaderboardEntry> Leaderboard(const json& entries) {
    std::vector<FriendLeaderboardEntry> out;
    for (const json& entry : entries) {
        out.push_back(
            {entry.at("position").get<int64_t>(), entry.at("accountId").get<std::string>(),
             entry.at("displayName").get<std::string>(), entry.at("value").get<int64_t>()});
    }
    return out;
}

MatchmakingTicket Ticket(const json& answer) {
    return {answer.at("ticketId").get<std::string>(), answer.at("status").get<std::string>(),
            TextOrEmpty(answer, "matchId"), TextOrEmpty(answer, "cancellationReason")};
}

MatchmakingMatch Match(const json& answer) {
    MatchmakingMatch match;
    match.matchId = answer.at("matchId").get<std::string>();
    // Members keep the order of the answer; a null member adds an empty id instead of being
    // skipped.
    for (const json& member : answer.at("members"))
        match.memberEntityIds.push_back(EntityId(member));
    // The address sits in a nested object here, while Server reads the same members from the top
    // level of its answer.
    match.serverDetails = Details(answer.at("serverDetails"));
    return match;
}

MultiplayerServer Server(const json& answer) {
    return {answer.at("sessionId").get<std::string>(), Details(answer)};
}

Lobby LobbyRecord(const json& lobby) {
    Lobby out;
    out.lobbyId = lobby.at("lobbyId").get<std::string>();
    out.connectionString = lobby.at("connectionString").get<std::string>();
    out.ownerEntityId = EntityId(lobby.at("owner"));
    out.maxPlayers = lobby.at("maxPlayers").get<int>();
    // A member list, when present, decides the count: three entries give 3 and "memberCount" is
    // not read. Without the list "memberCount" is required, and its absence throws.
    if (const auto members = lobby.find("members"); members != lobby.end()) {
        for (const json& member : *members)
            out.memberEntityIds.push_back(EntityId(member));
        out.memberCount = static_cast<int>(out.memberEntityIds.size());
    } else {
        out.memberCount = lobby.at("memberCount").get<int>();
    }
    out.searchData = TextMap(lobby, "searchData");
    out.lobbyData = TextMap(lobby, "lobbyData");
    return out;
}

}  // namespace chess::backend_parse
