// User data, statistics, events, friends and the friend leaderboard.
#include <map>

#include "backend/store/sql_store.h"

namespace chess::backend {

namespace {

// "$first, $first+1, ..." for an IN list of `count` bound values.
std::string Markers(size_t first, size_t count) {
    // Markers(2, 3) gives "$2, $3, $4". A count of 0 gives an empty text, so callers leave out the
    // whole IN clause when they have no values.
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += ", ";
        out += '$';
        out += std::to_string(first + i);
    }
    return out;
}

}  // namespace

// Returns false, with nothing written, when the limit would be exceeded. entries must not be
// empty, because VALUES needs at least one row.
bool SqlStore::UpdateUserData(const std::string& accountId, const UserDataMap& entries,
                              size_t maxKeys, int64_t now) {
    // One statement: the upsert of every entry happens only when the player's other keys and
    // the new ones together stay within maxKeys.
    std::vector<SqlValue> params{accountId, now, static_cast<int64_t>(maxKeys)};
    std::string rows;
    for (const auto& [key, value] : entries) {
        if (!rows.empty())
            rows += ", ";
        // Both numbers are taken before the values are added. The three fixed values hold $1 to
        // $3, so the first entry gets $4 and $5 and the second $6 and $7. The casts give the
        // markers a type, as VALUES here has no target column to take one from.
        rows += "(CAST($" + std::to_string(params.size() + 1) + " AS TEXT), CAST($" +
                std::to_string(params.size() + 2) + " AS TEXT))";
        params.emplace_back(key);
        params.emplace_back(value);
    }
    // Keys that are being overwritten are left out of the count and come back in through
    // entries.size(). With maxKeys 10, nine keys stored and two entries of which one is already
    // stored, the sum is 8 + 2 = 10 and the write goes through; with two new keys it would be 9 +
    // 2 = 11 and nothing is written.
    const std::string sql =
        "WITH incoming(data_key, data_value) AS (VALUES " + rows +
        ") INSERT INTO user_data (account_id, data_key, data_value, updated_at) "
        "SELECT CAST($1 AS TEXT), data_key, data_value, CAST($2 AS BIGINT) FROM incoming "
        "WHERE (SELECT COUNT(*) FROM user_data WHERE account_id = $1 AND data_key NOT IN "
        "(SELECT data_key FROM incoming)) + " +
        std::to_string(entries.size()) +
        " <= CAST($3 AS BIGINT) ON CONFLICT (account_id, data_key) DO UPDATE SET "
        "data_value = excluded.data_value, updated_at = excluded.updated_at RETURNING data_key";
    auto connection = database_->Acquire();
    // RETURNING yields a row for each entry inserted or updated, so an empty result means that the
    // limit refused the write.
    return !connection->RunWrite(sql, params).empty();
}

// An empty key list means all of the player's data. Keys that are not stored are missing from the
// result rather than present with an empty value.
UserDataMap SqlStore::GetUserData(const std::string& accountId,
                                  const std::vector<std::string>& keys) {
    std::string sql = "SELECT data_key, data_value FROM user_data WHERE account_id = $1";
    std::vector<SqlValue> params{accountId};
    if (!keys.empty()) {
        sql += " AND data_key IN (" + Markers(2, keys.size()) + ")";
        params.insert(params.end(), keys.begin(), keys.end());
    }
    auto connection = database_->Acquire();
    UserDataMap data;
    for (const auto& row : connection->Run(sql, params))
        data[row.Text(0)] = row.Text(1);
    return data;
}

// Writes all statistics or none. The write is refused if the player has any name in mustBeAbsent
// or would end up with more than maxNames names. stats must not be empty, for the same reason as
// in UpdateUserData.
StatisticsResult SqlStore::UpdateStatistics(const std::string& accountId,
                                            const std::vector<Statistic>& stats,
                                            const std::vector<std::string>& mustBeAbsent,
                                            size_t maxNames) {
    // The last value of a name repeated in one request is the one kept.
    std::map<std::string, int64_t> latest;
    // Removing repeats is also needed for the statement itself: PostgreSQL refuses an upsert that
    // would touch the same row twice. It also makes latest.size() the true number of names.
    for (const Statistic& stat : stats)
        latest[stat.name] = stat.value;
    std::vector<SqlValue> params{accountId, static_cast<int64_t>(maxNames)};
    std::string rows;
    for (const auto& [name, value] : latest) {
        if (!rows.empty())
            rows += ", ";
        rows += "(CAST($" + std::to_string(params.size() + 1) + " AS TEXT), CAST($" +
                std::to_string(params.size() + 2) + " AS BIGINT))";
        params.emplace_back(name);
        params.emplace_back(value);
    }
    // A condition that holds for any row, so that the AND after it stays valid when there is
    // nothing to check.
    std::string guard = "1 = 1";
    if (!mustBeAbsent.empty()) {
        // These markers follow those of the incoming rows. With two statistics, $1 to $6 are taken
        // and the names start at $7, so the text must be built before the names are added to
        // params.
        guard = "NOT EXISTS (SELECT 1 FROM statistics WHERE account_id = $1 AND name IN (" +
                Markers(params.size() + 1, mustBeAbsent.size()) + "))";
        params.insert(params.end(), mustBeAbsent.begin(), mustBeAbsent.end());
    }
    // One statement, as for user data: the names the player keeps and the new ones together
    // stay within maxNames, or nothing is written.
    const std::string sql =
        "WITH incoming(name, value) AS (VALUES " + rows +
        ") INSERT INTO statistics (account_id, name, value) "
        "SELECT CAST($1 AS TEXT), name, value FROM incoming WHERE " +
        guard +
        " AND (SELECT COUNT(*) FROM statistics WHERE account_id = $1 AND name NOT IN "
        "(SELECT name FROM incoming)) + " +
        std::to_string(latest.size()) +
        " <= CAST($2 AS BIGINT) ON CONFLICT (account_id, name) DO UPDATE SET value = "
        "excluded.value RETURNING name";
    auto connection = database_->Acquire();
    if (!connection->RunWrite(sql, params).empty())
        return StatisticsResult::Written;
    // The statement does not say which condition refused it, so the names are looked up again.
    // When both conditions fail, ServerOwned is the answer given.
    if (!mustBeAbsent.empty()) {
        std::vector<SqlValue> owned{accountId};
        owned.insert(owned.end(), mustBeAbsent.begin(), mustBeAbsent.end());
        if (!connection
                 ->Run("SELECT 1 FROM statistics WHERE account_id = $1 AND name IN (" +
                           Markers(2, mustBeAbsent.size()) + ")",
                       owned)
                 .empty()) {
            return StatisticsResult::ServerOwned;
        }
    }
    return StatisticsResult::TooManyNames;
}

std::vector<Statistic> SqlStore::GetStatistics(const std::string& accountId,
                                               const std::vector<std::string>& names) {
    std::string sql = "SELECT name, value FROM statistics WHERE account_id = $1";
    std::vector<SqlValue> params{accountId};
    if (!names.empty()) {
        sql += " AND name IN (" + Markers(2, names.size()) + ")";
        params.insert(params.end(), names.begin(), names.end());
    }
    sql += " ORDER BY name";
    auto connection = database_->Acquire();
    std::vector<Statistic> stats;
    for (const auto& row : connection->Run(sql, params))
        stats.push_back({row.Text(0), row.Int(1)});
    return stats;
}

// Returns the new event's id, or nothing when the window is full. A limit.max of 0 switches the
// limit off. Otherwise the events created after limit.since are counted: with max 3, two earlier
// events let this one in and three keep it out. Events of all names count together.
std::optional<int64_t> SqlStore::AddEvent(const std::string& accountId, const std::string& name,
                                          const std::string& body, int64_t now,
                                          const WindowLimit& limit) {
    auto connection = database_->Acquire();
    // The count and the insert are one statement (on PostgreSQL, requests racing each other
    // may still pass the limit by their number).
    const auto rows = connection->RunWrite(
        "INSERT INTO events (account_id, name, body, created_at) "
        "SELECT CAST($1 AS TEXT), CAST($2 AS TEXT), CAST($3 AS TEXT), CAST($4 AS BIGINT) "
        "WHERE CAST($5 AS BIGINT) = 0 OR (SELECT COUNT(*) FROM events WHERE account_id = $1 "
        "AND created_at > $6) < CAST($5 AS BIGINT) RETURNING event_id",
        {accountId, name, body, now, limit.max, limit.since});
    if (rows.empty())
        return std::nullopt;
    return rows.front().Int(0);
}

// Reads forward in pages: the caller passes the last event_id it received as afterId to get the
// next page. Ordering by event_id is what makes this work.
std::vector<PlayerEvent> SqlStore::ListEvents(const EventFilter& filter) {
    std::string sql =
        "SELECT event_id, account_id, name, body, created_at FROM events WHERE event_id > $1";
    std::vector<SqlValue> params;
    // At most four values are bound: afterId, name, account and limit.
    params.reserve(4);
    params.emplace_back(filter.afterId);
    if (filter.name) {
        // Each value is added before its number is written, so the numbers stay right whichever
        // filters are set. With just an account filter, the account is $2 and the limit $3.
        params.push_back(*filter.name);
        sql += " AND name = $";
        sql += std::to_string(params.size());
    }
    if (filter.accountId) {
        params.push_back(*filter.accountId);
        sql += " AND account_id = $";
        sql += std::to_string(params.size());
    }
    params.push_back(filter.limit);
    sql += " ORDER BY event_id LIMIT $";
    sql += std::to_string(params.size());
    auto connection = database_->Acquire();
    std::vector<PlayerEvent> events;
    for (const auto& row : connection->Run(sql, params)) {
        events.push_back({row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Int(4)});
    }
    return events;
}

// Friendship is stored in one direction: the row lets accountId see friendId, not the reverse. The
// existing friend is checked for first, so adding one again at the limit gives AlreadyFriends and
// not TooManyFriends.
FriendResult SqlStore::AddFriend(const std::string& accountId, const std::string& friendId,
                                 size_t maxFriends) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        if (!connection
                 ->Run("SELECT 1 FROM friends WHERE account_id = $1 AND friend_id = $2",
                       {accountId, friendId})
                 .empty()) {
            return FriendResult::AlreadyFriends;
        }
        const auto count =
            connection->Run("SELECT COUNT(*) FROM friends WHERE account_id = $1", {accountId});
        if (static_cast<size_t>(count.front().Int(0)) >= maxFriends) {
            return FriendResult::TooManyFriends;
        }
        connection->Run("INSERT INTO friends (account_id, friend_id) VALUES ($1, $2)",
                        {accountId, friendId});
        return FriendResult::Added;
    });
}

// Returns false when there was no such friend. A row in the other direction, if there is one,
// stays.
bool SqlStore::RemoveFriend(const std::string& accountId, const std::string& friendId) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        return !connection
                    ->Run(
                        "DELETE FROM friends WHERE account_id = $1 AND friend_id = $2 "
                        "RETURNING friend_id",
                        {accountId, friendId})
                    .empty();
    });
}

// Ranks the player together with the friends on the player's own list. Anyone without a row for
// the statistic is left out, and that includes the player. Equal values are ordered by account_id,
// so pages read one after another do not shuffle them.
std::vector<LeaderboardEntry> SqlStore::FriendLeaderboard(const std::string& accountId,
                                                          const std::string& statistic,
                                                          int64_t start, int64_t count) {
    auto connection = database_->Acquire();
    const auto rows = connection->Run(
        "SELECT a.account_id, COALESCE(a.display_name, ''), s.value FROM statistics s "
        "JOIN accounts a ON a.account_id = s.account_id WHERE s.name = $2 AND "
        "(s.account_id = $1 OR s.account_id IN "
        "(SELECT friend_id FROM friends WHERE account_id = $1)) "
        "ORDER BY s.value DESC, a.account_id LIMIT $3 OFFSET $4",
        {accountId, statistic, count, start});
    std::vector<LeaderboardEntry> entries;
    // Positions count from 0 across pages: with start 10 the first entry gets position 10. Entries
    // with equal values still get different positions.
    int64_t position = start;
    for (const auto& row : rows) {
        entries.push_back({position++, row.Text(0), row.Text(1), row.Int(2)});
    }
    return entries;
}

}  // namespace chess::backend
