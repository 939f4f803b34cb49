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

bool SqlStore::ClaimSweep(int64_t now, int64_t claimedBefore) {
    auto connection = database_->Acquire();
    // One row: the claim that is newer than the cutoff keeps it, so of processes that ask at
    // once exactly one gets it, on either database.
    return !connection
                ->RunWrite(
                    "INSERT INTO housekeeping_claims (name, claimed_at) VALUES ('sweep', $1) "
                    "ON CONFLICT (name) DO UPDATE SET claimed_at = excluded.claimed_at "
                    "WHERE housekeeping_claims.claimed_at < $2 RETURNING name",
                    {now, claimedBefore})
                .empty();
}

}  // namespace chess::backend
