// The housekeeping sweep: rows that have served their purpose.
#include "backend/store/sql_store.h"

namespace chess::backend {

SweepCounts SqlStore::Sweep(const SweepCutoffs& cutoffs) {
    SweepCounts counts;
    counts.lobbies = DeleteExpiredLobbies(cutoffs.now);
    auto connection = database_->Acquire();
    // Table by table, each delete atomic on its own: the sweep never holds a lock for long.
    const auto removed = [&](std::string_view sql, std::vector<SqlValue> params) {
        return static_cast<int64_t>(connection->RunWrite(sql, params).size());
    };
    counts.failedSignIns =
        removed("DELETE FROM sign_in_failures WHERE window_start < $1 RETURNING 1",
                {cutoffs.failuresBefore});
    // A token counts towards its account's mail limit while it is recent, used or not.
    counts.resetTokens = removed(
        "DELETE FROM recovery_tokens WHERE (used <> 0 OR expires_at <= $1) AND created_at < $2 "
        "RETURNING 1",
        {cutoffs.now, cutoffs.tokensBefore});
    counts.mails =
        removed("DELETE FROM outbox WHERE created_at < $1 RETURNING 1", {cutoffs.keepAfter});
    counts.sessions =
        removed("DELETE FROM sessions WHERE expires_at < $1 RETURNING 1", {cutoffs.keepAfter});
    counts.tickets = removed("DELETE FROM matchmaking_tickets WHERE give_up_at < $1 RETURNING 1",
                             {cutoffs.keepAfter});
    return counts;
}

}  // namespace chess::backend
