/*
 * Brings a database's schema up to date at start. Migrate reads the highest version recorded in
 * schema_migrations, then runs the list entries after it, each one first rewritten by ForDialect
 * for the database at hand. The script and its version row commit together, so a start that fails
 * midway resumes at the migration that failed. The whole run uses one leased connection, because
 * the PostgreSQL lock around it belongs to that connection's session.
 */
#include "backend/store/migrations.h"

#include <string>
#include <vector>

namespace chess::backend {

namespace {

// "{id}" stands for each database's own auto-numbered key.
const std::vector<std::string_view>& Migrations() {
    // An entry's place in the list is its version, so inserting, removing or reordering entries
    // would make databases skip or repeat steps. Migration 3 rebuilds sessions by copying into a
    // new table, since the key is to be numbered; the copy is ordered by expires_at so that the
    // new session_id values follow that order. Dropping the old table also drops its index, which
    // frees the name sessions_account for the new one. The created_at column added to
    // recovery_tokens needs its default of 0 because rows already stored must satisfy NOT NULL.
    static const std::vector<std::string_view> list = {
        // 1: accounts, logins, sessions, player data, friends, mail, match sessions
        R"(
CREATE TABLE accounts (
    account_id TEXT PRIMARY KEY,
    entity_id TEXT NOT NULL UNIQUE,
    display_name TEXT UNIQUE,
    username TEXT,
    email TEXT UNIQUE,
    password_hash TEXT,
    created_at BIGINT NOT NULL
);
CREATE TABLE device_logins (
    device_id TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(account_id)
);
CREATE INDEX device_logins_account ON device_logins(account_id);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_account ON sessions(account_id, expires_at);
CREATE TABLE sign_in_failures (
    failure_key TEXT PRIMARY KEY,
    window_start BIGINT NOT NULL,
    failures BIGINT NOT NULL
);
CREATE TABLE recovery_tokens (
    token_hash TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    expires_at BIGINT NOT NULL,
    used BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE outbox (
    mail_id {id},
    recipient TEXT NOT NULL,
    subject TEXT NOT NULL,
    body TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    sent BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE user_data (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    data_key TEXT NOT NULL,
    data_value TEXT NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (account_id, data_key)
);
CREATE TABLE statistics (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    name TEXT NOT NULL,
    value BIGINT NOT NULL,
    PRIMARY KEY (account_id, name)
);
CREATE TABLE events (
    event_id {id},
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    name TEXT NOT NULL,
    body TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX events_name ON events(name, event_id);
CREATE INDEX events_account ON events(account_id, event_id);
CREATE TABLE friends (
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    friend_id TEXT NOT NULL REFERENCES accounts(account_id),
    PRIMARY KEY (account_id, friend_id)
);
CREATE TABLE session_members (
    session_id TEXT NOT NULL,
    account_id TEXT NOT NULL,
    added_at BIGINT NOT NULL,
    PRIMARY KEY (session_id, account_id)
);
)",
        // 2: queue tickets and matches, lobbies, match servers
        R"(
CREATE TABLE matchmaking_tickets (
    ticket_id TEXT PRIMARY KEY,
    queue_name TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    account_id TEXT NOT NULL,
    rate BIGINT NOT NULL,
    latencies TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    give_up_at BIGINT NOT NULL,
    state TEXT NOT NULL,
    match_id TEXT,
    reserved_at BIGINT,
    cancellation_reason TEXT NOT NULL DEFAULT ''
);
CREATE INDEX matchmaking_tickets_queue ON matchmaking_tickets(queue_name, state, rate);
CREATE INDEX matchmaking_tickets_entity ON matchmaking_tickets(entity_id, queue_name, state);
CREATE INDEX matchmaking_tickets_match ON matchmaking_tickets(match_id);
CREATE TABLE matches (
    match_id TEXT PRIMARY KEY,
    queue_name TEXT NOT NULL,
    server_id TEXT NOT NULL,
    address TEXT NOT NULL,
    port BIGINT NOT NULL,
    region TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE TABLE match_members (
    match_id TEXT NOT NULL REFERENCES matches(match_id),
    position BIGINT NOT NULL,
    entity_id TEXT NOT NULL,
    account_id TEXT NOT NULL,
    ticket_id TEXT NOT NULL,
    rate BIGINT NOT NULL,
    PRIMARY KEY (match_id, position)
);
CREATE TABLE lobbies (
    lobby_id TEXT PRIMARY KEY,
    connection_string TEXT NOT NULL UNIQUE,
    owner_entity_id TEXT NOT NULL,
    max_players BIGINT NOT NULL,
    string_key1 TEXT NOT NULL,
    string_key2 TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    expires_at BIGINT NOT NULL
);
CREATE INDEX lobbies_key1 ON lobbies(string_key1, expires_at);
CREATE INDEX lobbies_expiry ON lobbies(expires_at);
CREATE TABLE lobby_members (
    member_id {id},
    lobby_id TEXT NOT NULL REFERENCES lobbies(lobby_id),
    entity_id TEXT NOT NULL,
    account_id TEXT NOT NULL,
    UNIQUE (lobby_id, entity_id)
);
CREATE TABLE lobby_data (
    lobby_id TEXT NOT NULL REFERENCES lobbies(lobby_id),
    data_key TEXT NOT NULL,
    data_value TEXT NOT NULL,
    PRIMARY KEY (lobby_id, data_key)
);
CREATE TABLE match_servers (
    server_id TEXT PRIMARY KEY,
    build_id TEXT NOT NULL,
    session_id TEXT UNIQUE,
    address TEXT NOT NULL,
    port BIGINT NOT NULL,
    region TEXT NOT NULL,
    pid BIGINT NOT NULL,
    state TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    UNIQUE (address, port)
);
)",
        // 3: sessions numbered in creation order (the cap keeps the newest even when many
        // begin within one second); recovery tokens with their creation time (the per-account
        // mail limit); the games played inside the app that were stored
        R"(
CREATE TABLE sessions_numbered (
    session_id {id},
    token_hash TEXT NOT NULL UNIQUE,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    expires_at BIGINT NOT NULL
);
INSERT INTO sessions_numbered (token_hash, account_id, expires_at)
    SELECT token_hash, account_id, expires_at FROM sessions ORDER BY expires_at;
DROP TABLE sessions;
ALTER TABLE sessions_numbered RENAME TO sessions;
CREATE INDEX sessions_account ON sessions(account_id, session_id);
ALTER TABLE recovery_tokens ADD COLUMN created_at BIGINT NOT NULL DEFAULT 0;
CREATE INDEX recovery_tokens_account ON recovery_tokens(account_id, created_at);
CREATE INDEX events_account_time ON events(account_id, created_at);
CREATE TABLE stored_games (
    game_hash TEXT PRIMARY KEY,
    account_id TEXT NOT NULL REFERENCES accounts(account_id),
    created_at BIGINT NOT NULL
);
)",
        // 4: the housekeeping sweep's claim, shared by every backend process of the store
        R"(
CREATE TABLE housekeeping_claims (
    name TEXT PRIMARY KEY,
    claimed_at BIGINT NOT NULL
);
)",
    };
    // The list is built once, on the first call, and its views point at string literals, so the
    // reference stays valid for the whole run of the program.
    return list;
}

// Turns "mail_id {id}," into "mail_id INTEGER PRIMARY KEY AUTOINCREMENT," for SQLite and "mail_id
// BIGSERIAL PRIMARY KEY," for PostgreSQL. The marker brings the primary key with it, so a table
// using it cannot declare another; lobby_members states its second key as UNIQUE for that reason.
// The rest of the SQL must be valid in both databases as written.
std::string ForDialect(std::string_view sql, SqlDialect dialect) {
    const std::string_view id = dialect == SqlDialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                                                              : "BIGSERIAL PRIMARY KEY";
    std::string out(sql);
    // The search resumes where the replacement was put in. That ends, because neither replacement
    // contains "{id}" itself.
    for (size_t at = out.find("{id}"); at != std::string::npos; at = out.find("{id}", at)) {
        out.replace(at, 4, id);
    }
    return out;
}

}  // namespace

void Migrate(Database& database) {
    // Held until the function returns: an advisory lock taken with pg_advisory_lock can only be
    // released by the session that took it, so lock, migrations and unlock must share this
    // connection.
    auto connection = database.Acquire();
    const bool postgres = database.Dialect() == SqlDialect::Postgres;
    // Several backend processes may start at once on one PostgreSQL: one migrates, the others
    // wait for it and then find nothing left to do.
    if (postgres)
        connection->Run("SELECT pg_advisory_lock(7480)", {});
    try {
        // Runs at each start, hence IF NOT EXISTS; on a new database it creates the table that the
        // next query reads.
        connection->RunScript(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY)");
        // MAX over an empty table is NULL, which COALESCE turns into 0, so a new database starts
        // from the first migration.
        const auto rows =
            connection->Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
        const int64_t applied = rows.empty() ? 0 : rows.front().Int(0);
        const auto& list = Migrations();
        // Versions count from 1 and list indexes from 0, so the applied version is also the index
        // of the next migration. With applied = 2 the loop starts at i = 2, the third entry, and
        // records version 3; with applied = 4 and four entries it does nothing.
        for (size_t i = static_cast<size_t>(applied); i < list.size(); ++i) {
            // Both databases can roll back schema changes, so a failing script leaves neither half
            // its tables nor a version row. Migrations committed earlier in the loop stay.
            InWriteTransaction(*connection, [&] {
                connection->RunScript(ForDialect(list[i], database.Dialect()));
                connection->Run("INSERT INTO schema_migrations (version) VALUES ($1)",
                                {static_cast<int64_t>(i + 1)});
            });
        }
    } catch (...) {
        // The connection goes back to the pool with its session still open, so the lock would
        // outlive this call and keep other processes waiting in their own Migrate.
        if (postgres)
            connection->Run("SELECT pg_advisory_unlock(7480)", {});
        throw;
    }
    if (postgres)
        connection->Run("SELECT pg_advisory_unlock(7480)", {});
}

}  // namespace chess::backend
