// Lobbies: search data, members, lobby data and expiry.
#include "backend/store/sql_store.h"

namespace chess::backend {

namespace {

// The one place a filter's key becomes SQL: a fixed column per key, never the request's text.
const char* Column(LobbyKey key) {
    // Any key other than StringKey1 selects string_key2, so a new LobbyKey value needs its own
    // case here.
    return key == LobbyKey::StringKey1 ? "string_key1" : "string_key2";
}

// ToLobby reads these columns by position, so a change of order here must be made there too.
constexpr std::string_view kLobbyColumns =
    "lobby_id, connection_string, owner_entity_id, max_players, string_key1, string_key2, "
    "created_at, expires_at";

// Fills just the fields held in the lobbies row. Members and lobby data live in their own tables
// and stay empty until the caller loads them.
LobbyRecord ToLobby(const SqlRow& row) {
    LobbyRecord lobby;
    lobby.lobbyId = row.Text(0);
    lobby.connectionString = row.Text(1);
    lobby.ownerEntityId = row.Text(2);
    lobby.maxPlayers = row.Int(3);
    lobby.stringKey1 = row.Text(4);
    lobby.stringKey2 = row.Text(5);
    lobby.createdAt = row.Int(6);
    lobby.expiresAt = row.Int(7);
    return lobby;
}

// Appends to lobby.members without clearing it, so the record should come fresh from ToLobby.
// Ordering by member_id gives repeated reads the same member order.
void LoadMembers(SqlConnection& connection, LobbyRecord& lobby) {
    for (const auto& row :
         connection.Run("SELECT entity_id, account_id FROM lobby_members WHERE lobby_id = $1 "
                        "ORDER BY member_id",
                        {lobby.lobbyId})) {
        lobby.members.push_back({row.Text(0), row.Text(1)});
    }
}

bool IsMember(SqlConnection& connection, const std::string& lobbyId, const std::string& entityId) {
    return !connection
                .Run("SELECT 1 FROM lobby_members WHERE lobby_id = $1 AND entity_id = $2",
                     {lobbyId, entityId})
                .empty();
}

// Thrown inside the update's transaction so that it rolls back.
struct LobbyKeysExceeded {};

}  // namespace

// The lobby and its first members are written in one transaction, so a failed member insert leaves
// no empty lobby behind. The record's lobbyData is not written here.
bool SqlStore::CreateLobby(const LobbyRecord& lobby) {
    auto connection = database_->Acquire();
    try {
        InWriteTransaction(*connection, [&] {
            connection->Run(
                "INSERT INTO lobbies (lobby_id, connection_string, owner_entity_id, max_players, "
                "string_key1, string_key2, created_at, expires_at) VALUES ($1, $2, $3, $4, $5, "
                "$6, $7, $8)",
                {lobby.lobbyId, lobby.connectionString, lobby.ownerEntityId, lobby.maxPlayers,
                 lobby.stringKey1, lobby.stringKey2, lobby.createdAt, lobby.expiresAt});
            // The owner gets no member row of its own accord. It has to be in lobby.members, or
            // UpdateLobby will answer NotMember to it.
            for (const LobbyMember& member : lobby.members) {
                connection->Run(
                    "INSERT INTO lobby_members (lobby_id, entity_id, account_id) VALUES ($1, $2, "
                    "$3)",
                    {lobby.lobbyId, member.entityId, member.accountId});
            }
        });
    } catch (const SqlError& error) {
        // A conflict in either insert is reported as false, and any other database error goes on
        // to the caller. The catch stands outside InWriteTransaction, so the exception passes
        // through the transaction first.
        if (error.IsConflict())
            return false;
        throw;
    }
    return true;
}

// Builds one query in which all conditions must hold. With a single condition on StringKey1 the
// text ends in "expires_at > $1 AND string_key1 = $2 ORDER BY created_at, lobby_id LIMIT $3", and
// the values are now, the condition's value and the limit.
std::vector<LobbyRecord> SqlStore::FindLobbies(const std::vector<LobbyCondition>& conditions,
                                               int64_t now, int64_t limit) {
    std::string sql = "SELECT ";
    sql += kLobbyColumns;
    sql += " FROM lobbies WHERE expires_at > $1";
    std::vector<SqlValue> params{now};
    for (const LobbyCondition& condition : conditions) {
        // The value is added before its marker is written, so params.size() is already the
        // marker's number: 2 for the first condition, as now holds $1.
        params.emplace_back(condition.value);
        sql += " AND ";
        sql += Column(condition.key);
        sql += " = $" + std::to_string(params.size());
    }
    params.emplace_back(limit);
    // Oldest lobbies come first, and lobby_id settles equal creation times so that the limit cuts
    // at a definite place.
    sql += " ORDER BY created_at, lobby_id LIMIT $" + std::to_string(params.size());
    auto connection = database_->Acquire();
    std::vector<LobbyRecord> lobbies;
    for (const auto& row : connection->Run(sql, params)) {
        lobbies.push_back(ToLobby(row));
        // Each lobby found costs one more query for its members. Lobby data is not loaded in a
        // search; GetLobby does that.
        LoadMembers(*connection, lobbies.back());
    }
    return lobbies;
}

// Returns the full record: the row, its members and its lobby data. A lobby whose expires_at
// equals now already counts as missing, even while its row waits for DeleteExpiredLobbies.
std::optional<LobbyRecord> SqlStore::GetLobby(const std::string& lobbyId, int64_t now) {
    static const std::string sql = "SELECT " + std::string(kLobbyColumns) +
                                   " FROM lobbies WHERE lobby_id = $1 AND " + "expires_at > $2";
    auto connection = database_->Acquire();
    const auto rows = connection->Run(sql, {lobbyId, now});
    if (rows.empty())
        return std::nullopt;
    LobbyRecord lobby = ToLobby(rows.front());
    LoadMembers(*connection, lobby);
    for (const auto& row : connection->Run(
             "SELECT data_key, data_value FROM lobby_data WHERE lobby_id = $1", {lobbyId})) {
        lobby.lobbyData[row.Text(0)] = row.Text(1);
    }
    return lobby;
}

// The checks run in the order NotFound, AlreadyMember, Full, so a member who joins a full lobby
// again is told it is already in. lobbyId is set as soon as the lobby is found, also for
// AlreadyMember and Full, and is left untouched on NotFound.
JoinResult SqlStore::JoinLobby(const std::string& connectionString, const LobbyMember& member,
                               int64_t now, std::string& lobbyId) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        const auto rows = connection->Run(
            "SELECT lobby_id, max_players FROM lobbies WHERE connection_string = $1 AND "
            "expires_at > $2",
            {connectionString, now});
        if (rows.empty())
            return JoinResult::NotFound;
        lobbyId = rows.front().Text(0);
        if (IsMember(*connection, lobbyId, member.entityId))
            return JoinResult::AlreadyMember;
        const auto count =
            connection->Run("SELECT COUNT(*) FROM lobby_members WHERE lobby_id = $1", {lobbyId});
        // With max_players 2, one member present gives 1 >= 2, which is false, and the join goes
        // on; two members give Full.
        if (count.front().Int(0) >= rows.front().Int(1))
            return JoinResult::Full;
        connection->Run(
            "INSERT INTO lobby_members (lobby_id, entity_id, account_id) VALUES ($1, $2, $3)",
            {lobbyId, member.entityId, member.accountId});
        return JoinResult::Joined;
    });
}

// The refusals for a missing lobby, a caller outside it or an unsuitable owner all come before the
// first write. The key limit can be judged only after the data is written, so that refusal leaves
// by exception and is turned into TooManyKeys outside the transaction.
LobbyUpdateResult SqlStore::UpdateLobby(const std::string& lobbyId, const std::string& entityId,
                                        const std::map<std::string, std::string>& data,
                                        const std::optional<std::string>& newOwner, size_t maxKeys,
                                        int64_t now, int64_t expiresAt) {
    auto connection = database_->Acquire();
    try {
        return InWriteTransaction(*connection, [&] {
            const auto rows = connection->Run(
                "SELECT owner_entity_id FROM lobbies WHERE lobby_id = $1 AND expires_at > $2",
                {lobbyId, now});
            if (rows.empty())
                return LobbyUpdateResult::NotFound;
            if (!IsMember(*connection, lobbyId, entityId))
                return LobbyUpdateResult::NotMember;
            if (newOwner) {
                // NotOwner needs both parts: the caller is not the recorded owner and names
                // somebody else. A member naming itself passes, which lets a lobby get an owner
                // again after LeaveLobby has blanked the field.
                if (rows.front().Text(0) != entityId && *newOwner != entityId)
                    return LobbyUpdateResult::NotOwner;
                if (!IsMember(*connection, lobbyId, *newOwner))
                    return LobbyUpdateResult::OwnerNotMember;
            }
            for (const auto& [key, value] : data) {
                // An empty value is the request to remove the key, so no empty values are stored
                // from here. Removing a key that does not exist changes nothing.
                if (value.empty()) {
                    connection->Run("DELETE FROM lobby_data WHERE lobby_id = $1 AND data_key = $2",
                                    {lobbyId, key});
                } else {
                    connection->Run(
                        "INSERT INTO lobby_data (lobby_id, data_key, data_value) VALUES ($1, $2, "
                        "$3) "
                        "ON CONFLICT (lobby_id, data_key) DO UPDATE SET data_value = $3",
                        {lobbyId, key, value});
                }
            }
            // Counting after the changes lets removals make room. With maxKeys 3 and three keys
            // stored, a request that removes one and adds one ends at 3 and passes; one that just
            // adds a key ends at 4 and is rolled back.
            const auto count =
                connection->Run("SELECT COUNT(*) FROM lobby_data WHERE lobby_id = $1", {lobbyId});
            if (static_cast<size_t>(count.front().Int(0)) > maxKeys) {
                throw LobbyKeysExceeded();
            }
            if (newOwner) {
                connection->Run("UPDATE lobbies SET owner_entity_id = $2 WHERE lobby_id = $1",
                                {lobbyId, *newOwner});
            }
            // Each successful update also moves the expiry, so a call with no data and no new
            // owner serves to keep the lobby alive.
            connection->Run("UPDATE lobbies SET expires_at = $2 WHERE lobby_id = $1",
                            {lobbyId, expiresAt});
            return LobbyUpdateResult::Updated;
        });
    } catch (const LobbyKeysExceeded&) {
        return LobbyUpdateResult::TooManyKeys;
    }
}

// Returns false, with nothing changed, when the entity was not a member. Otherwise the outcome
// depends on who is left: an empty lobby is deleted, and one with members stays.
bool SqlStore::LeaveLobby(const std::string& lobbyId, const std::string& entityId) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        if (connection
                ->Run("DELETE FROM lobby_members WHERE lobby_id = $1 AND entity_id = $2 "
                      "RETURNING entity_id",
                      {lobbyId, entityId})
                .empty()) {
            return false;
        }
        if (connection->Run("SELECT 1 FROM lobby_members WHERE lobby_id = $1", {lobbyId}).empty()) {
            // The last member has gone, so the lobby's data and row go too. Member rows need no
            // delete, as the check above found none.
            connection->Run("DELETE FROM lobby_data WHERE lobby_id = $1", {lobbyId});
            connection->Run("DELETE FROM lobbies WHERE lobby_id = $1", {lobbyId});
        } else {
            // The owner is blanked only if it was the one leaving. No successor is chosen here; a
            // remaining member can be set through UpdateLobby.
            connection->Run(
                "UPDATE lobbies SET owner_entity_id = '' WHERE lobby_id = $1 AND "
                "owner_entity_id = $2",
                {lobbyId, entityId});
        }
        return true;
    });
}

// The lobbies rows go last because the first two deletes find their lobby ids through them; in
// another order, data and member rows would be left behind. The test expires_at <= now is the
// exact opposite of the expires_at > now used by the reading methods, so no lobby they would still
// return is removed for the same now.
int64_t SqlStore::DeleteExpiredLobbies(int64_t now) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        connection->Run(
            "DELETE FROM lobby_data WHERE lobby_id IN (SELECT lobby_id FROM lobbies WHERE "
            "expires_at <= $1)",
            {now});
        connection->Run(
            "DELETE FROM lobby_members WHERE lobby_id IN (SELECT lobby_id FROM lobbies WHERE "
            "expires_at <= $1)",
            {now});
        return static_cast<int64_t>(
            connection->Run("DELETE FROM lobbies WHERE expires_at <= $1 RETURNING lobby_id", {now})
                .size());
    });
}

}  // namespace chess::backend
