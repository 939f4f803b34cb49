// The results of games played inside the app and replayed by the backend.
#include <algorithm>

#include "backend/store/sql_store.h"

namespace chess::backend {

namespace {

// Whether the player's record still is what the results were computed from.
bool RecordUnchanged(SqlConnection& connection, const GameResultRecord& result) {
    // The query returns just the rows that exist, so a player without one of the three statistics
    // matches a result whose basedOnStatistics also lacks it. An entry there under another name
    // makes the comparison fail.
    std::vector<Statistic> now;
    for (const auto& row : connection.Run(
             "SELECT name, value FROM statistics WHERE account_id = $1 AND name IN ('Rate', "
             "'Wins', 'Losses') ORDER BY name",
             {result.accountId})) {
        now.push_back({row.Text(0), row.Int(1)});
    }
    std::vector<Statistic> before = result.basedOnStatistics;
    std::sort(before.begin(), before.end(),
              [](const Statistic& a, const Statistic& b) { return a.name < b.name; });
    if (now != before)
        return false;
    const auto progress = connection.Run(
        "SELECT data_value FROM user_data WHERE account_id = $1 AND data_key = 'ProgressData'",
        {result.accountId});
    // A missing row becomes nullopt and stays distinct from a stored empty string, so progress
    // data created or removed in the meantime counts as a change.
    const std::optional<std::string> stored =
        progress.empty() ? std::nullopt : std::optional<std::string>(progress.front().Text(0));
    return stored == result.basedOnProgress;
}

}  // namespace

// Checks and writes share one transaction, so the hash, user data, statistics and events are
// stored together or not at all.
GameResultSave SqlStore::SaveGameResult(const GameResultRecord& result) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        // One account's games are stored one at a time (SQLite's write lock does it there).
        if (database_->Dialect() == SqlDialect::Postgres) {
            // The lock lasts until the transaction ends, so the comparison below still holds when
            // the writes run. Accounts whose hashtext values collide merely wait for each other.
            // PostgreSQL keeps two-part keys apart from single bigint keys, so this does not block
            // the pairing step, which uses 7481 as a single key.
            connection->Run("SELECT pg_advisory_xact_lock(7481, hashtext($1))", {result.accountId});
        }
        // This runs before the hash is looked at. A game sent again after its own results changed
        // the statistics therefore gets RecordChanged, not AlreadyStored; IsGameStored tells the
        // two cases apart.
        if (!RecordUnchanged(*connection, result))
            return GameResultSave::RecordChanged;
        // The hash first among the writes: a game sent again finds it and writes nothing.
        if (connection
                ->Run(
                    "INSERT INTO stored_games (game_hash, account_id, created_at) VALUES ($1, $2, "
                    "$3) ON CONFLICT (game_hash) DO NOTHING RETURNING game_hash",
                    {result.gameHash, result.accountId, result.createdAt})
                .empty()) {
            return GameResultSave::AlreadyStored;
        }
        for (const auto& [key, value] : result.userData) {
            connection->Run(
                "INSERT INTO user_data (account_id, data_key, data_value, updated_at) VALUES ($1, "
                "$2, $3, $4) ON CONFLICT (account_id, data_key) DO UPDATE SET data_value = "
                "excluded.data_value, updated_at = excluded.updated_at",
                {result.accountId, key, value, result.createdAt});
        }
        for (const Statistic& stat : result.statistics) {
            connection->Run(
                "INSERT INTO statistics (account_id, name, value) VALUES ($1, $2, $3) "
                "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value",
                {result.accountId, stat.name, stat.value});
        }
        // Events have no conflict clause, so a second run would add them again. The hash insert
        // above is what prevents that.
        for (const auto& [name, body] : result.events) {
            connection->Run(
                "INSERT INTO events (account_id, name, body, created_at) VALUES ($1, $2, $3, $4)",
                {result.accountId, name, body, result.createdAt});
        }
        return GameResultSave::Stored;
    });
}

bool SqlStore::IsGameStored(const std::string& gameHash) {
    auto connection = database_->Acquire();
    return !connection->Run("SELECT 1 FROM stored_games WHERE game_hash = $1", {gameHash}).empty();
}

}  // namespace chess::backend
