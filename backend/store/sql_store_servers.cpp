// The match servers of this backend's hosts: one row per running process.
#include "backend/store/sql_store.h"

namespace chess::backend {

namespace {

// These words are what the state column holds, and the UPDATE statements below spell them out
// again as literals, so a renamed state must change here, in ServerStateFromText and in that SQL.
const char* ServerStateText(ServerState state) {
    switch (state) {
        case ServerState::Starting:
            return "starting";
        case ServerState::Standby:
            return "standby";
        case ServerState::Active:
            return "active";
        case ServerState::Ended:
            return "ended";
    }
    // Reached only by a value outside the enumerators; it matches the fallback of
    // ServerStateFromText.
    return "starting";
}

ServerState ServerStateFromText(const std::string& text) {
    if (text == "standby")
        return ServerState::Standby;
    if (text == "active")
        return ServerState::Active;
    if (text == "ended")
        return ServerState::Ended;
    // Text that is none of the three words above, not just "starting", reads as Starting, so a new
    // state missing here would come back as Starting without an error.
    return ServerState::Starting;
}

// ToServer reads these columns by position, session_id as 2 and created_at as 8, so a column added
// in the middle shifts every index after it.
constexpr std::string_view kServerColumns =
    "server_id, build_id, session_id, address, port, region, pid, state, created_at";

ServerRecord ToServer(const SqlRow& row) {
    ServerRecord server;
    server.serverId = row.Text(0);
    server.buildId = row.Text(1);
    server.sessionId = row.OptionalText(2);
    server.address = row.Text(3);
    server.port = row.Int(4);
    server.region = row.Text(5);
    server.pid = row.Int(6);
    server.state = ServerStateFromText(row.Text(7));
    server.createdAt = row.Int(8);
    return server;
}

// The column name goes into the SQL text itself, so `where` must be a fixed name from the code;
// only the value is bound as a parameter. There is no ORDER BY: if several rows matched, whichever
// came first would be returned.
std::optional<ServerRecord> FindOneServer(SqlConnection& connection, const char* where,
                                          const std::string& value) {
    const std::string sql =
        "SELECT " + std::string(kServerColumns) + " FROM match_servers WHERE " + where + " = $1";
    const auto rows = connection.Run(sql, {value});
    if (rows.empty())
        return std::nullopt;
    return ToServer(rows.front());
}

}  // namespace

bool SqlStore::InsertServer(const ServerRecord& server) {
    auto connection = database_->Acquire();
    // Stays at its default when the server has no session yet; MarkServerReady later tells the two
    // cases apart by whether session_id is NULL.
    SqlValue session;
    if (server.sessionId)
        session = *server.sessionId;
    try {
        InWriteTransaction(*connection, [&] {
            connection->Run(
                "INSERT INTO match_servers (server_id, build_id, session_id, address, port, "
                "region, pid, state, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                {server.serverId, server.buildId, session, server.address, server.port,
                 server.region, server.pid, ServerStateText(server.state), server.createdAt});
        });
    } catch (const SqlError& error) {
        // A conflict means a row with the same unique value exists already and becomes false;
        // other database errors go on to the caller.
        if (error.IsConflict())
            return false;
        throw;
    }
    return true;
}

void SqlStore::SetServerPid(const std::string& serverId, int64_t pid) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run("UPDATE match_servers SET pid = $2 WHERE server_id = $1", {serverId, pid});
    });
}

// Leaves the starting state once: a server inserted with a session becomes active, one without
// becomes standby and waits for AssignSession. An unknown id or a repeated call matches no row and
// answers false.
bool SqlStore::MarkServerReady(const std::string& serverId) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        return !connection
                    ->Run(
                        "UPDATE match_servers SET state = CASE WHEN session_id IS NULL THEN "
                        "'standby' ELSE 'active' END WHERE server_id = $1 AND "
                        "state = 'starting' RETURNING server_id",
                        {serverId})
                    .empty();
    });
}

// Only an active server ends here; a starting, standby or already ended row is left alone and
// answers false.
bool SqlStore::MarkServerEnded(const std::string& serverId) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        return !connection
                    ->Run(
                        "UPDATE match_servers SET state = 'ended' WHERE server_id = $1 AND "
                        "state = 'active' RETURNING server_id",
                        {serverId})
                    .empty();
    });
}

std::optional<ServerRecord> SqlStore::FindServer(const std::string& serverId) {
    auto connection = database_->Acquire();
    return FindOneServer(*connection, "server_id", serverId);
}

// The state is not checked, and ending a server keeps its session_id, so an ended server can still
// be found by its session.
std::optional<ServerRecord> SqlStore::FindServerBySession(const std::string& sessionId) {
    auto connection = database_->Acquire();
    return FindOneServer(*connection, "session_id", sessionId);
}

// The standby test sits in the UPDATE itself, so when two callers want the same server, the first
// turns it active and the second matches no row and gets false.
bool SqlStore::AssignSession(const std::string& serverId, const std::string& sessionId) {
    auto connection = database_->Acquire();
    try {
        return InWriteTransaction(*connection, [&] {
            return !connection
                        ->Run(
                            "UPDATE match_servers SET session_id = $2, state = 'active' WHERE "
                            "server_id = $1 AND state = 'standby' RETURNING server_id",
                            {serverId, sessionId})
                        .empty();
        });
    } catch (const SqlError& error) {
        // A unique-value conflict gives the same false as a server that is not on standby, so the
        // caller can't tell the two apart.
        if (error.IsConflict())
            return false;
        throw;
    }
}

void SqlStore::DeleteServer(const std::string& serverId) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run("DELETE FROM match_servers WHERE server_id = $1", {serverId});
    });
}

std::vector<ServerRecord> SqlStore::ListServers(const std::string& address) {
    auto connection = database_->Acquire();
    const std::string select = "SELECT " + std::string(kServerColumns) + " FROM match_servers";
    // An empty address lists the servers of every host. Neither query sorts, so callers can't rely
    // on the order.
    const auto rows = address.empty() ? connection->Run(select, {})
                                      : connection->Run(select + " WHERE address = $1", {address});
    std::vector<ServerRecord> out;
    out.reserve(rows.size());
    for (const SqlRow& row : rows)
        out.push_back(ToServer(row));
    return out;
}

std::map<std::string, int64_t> SqlStore::CountServersByState() {
    return CountByState("match_servers");
}

// The join drops servers without a session, so standby ones don't count, while a starting server
// that already has a session does. An account in three sessions whose servers are starting, active
// and ended gets 2.
int64_t SqlStore::CountServersOfMember(const std::string& accountId) {
    auto connection = database_->Acquire();
    const auto rows = connection->Run(
        "SELECT COUNT(*) FROM match_servers JOIN session_members ON "
        "session_members.session_id = match_servers.session_id WHERE "
        "session_members.account_id = $1 AND match_servers.state <> 'ended'",
        {accountId});
    return rows.empty() ? 0 : rows.front().Int(0);
}

}  // namespace chess::backend
