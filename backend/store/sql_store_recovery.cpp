// Account recovery tokens and the mail outbox.
#include "backend/store/sql_store.h"

namespace chess::backend {

// The count, the token and the mail share one transaction, so a token is never stored without its
// outbox mail, and a refused request writes neither. Answers the new mail's id, which MarkMailSent
// takes, or nothing when the account has reached its limit.
std::optional<int64_t> SqlStore::CreateRecovery(const std::string& tokenHash,
                                                const std::string& accountId, int64_t expiresAt,
                                                const OutboxMail& mail, const WindowLimit& limit) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&]() -> std::optional<int64_t> {
        // A max of zero or less turns the limit off and skips the query. Otherwise tokens made
        // strictly after limit.since count, used ones included: with max 3, a third request sees 2
        // and passes, a fourth sees 3 and gets nothing.
        if (limit.max > 0 &&
            connection
                    ->Run("SELECT COUNT(*) FROM recovery_tokens WHERE account_id = $1 AND "
                          "created_at > $2",
                          {accountId, limit.since})
                    .front()
                    .Int(0) >= limit.max) {
            return std::nullopt;
        }
        connection->Run(
            "INSERT INTO recovery_tokens (token_hash, account_id, expires_at, created_at) "
            "VALUES ($1, $2, $3, $4)",
            {tokenHash, accountId, expiresAt, mail.createdAt});
        return connection
            ->Run(
                "INSERT INTO outbox (recipient, subject, body, created_at) VALUES ($1, $2, $3, $4) "
                "RETURNING mail_id",
                {mail.recipient, mail.subject, mail.body, mail.createdAt})
            .front()
            .Int(0);
    });
}

bool SqlStore::ResetPassword(const std::string& tokenHash, int64_t now,
                             const std::string& passwordHash) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        // Marking the token used in the same statement that checks it makes it valid once,
        // even when two resets race.
        const auto rows = connection->Run(
            "UPDATE recovery_tokens SET used = 1 WHERE token_hash = $1 AND used = 0 AND "
            "expires_at > $2 RETURNING account_id",
            {tokenHash, now});
        // No row back means the hash is unknown, already used or expired; the caller gets the same
        // false for all three, and the password and sessions stay as they were.
        if (rows.empty())
            return false;
        const std::string accountId = rows.front().Text(0);
        connection->Run("UPDATE accounts SET password_hash = $2 WHERE account_id = $1",
                        {accountId, passwordHash});
        // Whoever knew the old password may hold a session or another link: both end here.
        connection->Run("DELETE FROM sessions WHERE account_id = $1", {accountId});
        connection->Run("UPDATE recovery_tokens SET used = 1 WHERE account_id = $1 AND used = 0",
                        {accountId});
        return true;
    });
}

// Checks the same conditions as ResetPassword but leaves the token unused. The answer can be stale
// by the time a reset runs, so the reset tests the token again itself.
bool SqlStore::RecoveryTokenValid(const std::string& tokenHash, int64_t now) {
    auto connection = database_->Acquire();
    return !connection
                ->Run(
                    "SELECT 1 FROM recovery_tokens WHERE token_hash = $1 AND used = 0 AND "
                    "expires_at > $2",
                    {tokenHash, now})
                .empty();
}

void SqlStore::MarkMailSent(int64_t mailId) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run("UPDATE outbox SET sent = 1 WHERE mail_id = $1", {mailId});
    });
}

// Pages by id: the last mail_id received is the next afterId. With ids 4, 7 and 9, afterId 4 and
// limit 1 give 7. Sent mails are listed too, with their flag.
std::vector<OutboxMail> SqlStore::ListOutbox(int64_t afterId, int64_t limit) {
    auto connection = database_->Acquire();
    std::vector<OutboxMail> mails;
    for (const auto& row :
         connection->Run("SELECT mail_id, recipient, subject, body, created_at, sent FROM outbox "
                         "WHERE mail_id > $1 ORDER BY mail_id LIMIT $2",
                         {afterId, limit})) {
        // The values are positional: OutboxMail's field order and the SELECT's column order must
        // change together.
        mails.push_back(
            {row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Int(4), row.Int(5) != 0});
    }
    return mails;
}

}  // namespace chess::backend
