// Accounts, logins and sessions.
#include "backend/store/sql_store.h"

namespace chess::backend {

namespace {

// Bound as the OFFSET of the sweep in CreateSession, so it is the number of live sessions an
// account keeps, the new one included.
constexpr int kSessionsPerAccount = 20;

// ToAccount reads these by position, so a change of order or a new column must be made in both
// places. The `a.` prefix obliges each query to name the accounts table `a`.
constexpr std::string_view kAccountColumns =
    "a.account_id, a.entity_id, a.display_name, a.username, a.email, a.password_hash, "
    "a.created_at";

// `rest` is everything after FROM, including the alias `a` and the WHERE clause.
std::string SelectAccounts(std::string_view rest) {
    std::string sql = "SELECT ";
    sql += kAccountColumns;
    sql += " FROM ";
    sql += rest;
    return sql;
}

// Indexes follow kAccountColumns. Columns 2 to 5 may be NULL and become empty optionals, so an
// account with only a device login has no email or password hash.
Account ToAccount(const SqlRow& row) {
    Account account;
    account.accountId = row.Text(0);
    account.entityId = row.Text(1);
    account.displayName = row.OptionalText(2);
    account.username = row.OptionalText(3);
    account.email = row.OptionalText(4);
    account.passwordHash = row.OptionalText(5);
    account.createdAt = row.Int(6);
    return account;
}

// An absent text is bound as NULL rather than as an empty string; AddEmailLogin relies on that
// NULL to tell that an account has no email yet.
SqlValue Optional(const std::optional<std::string>& text) {
    if (!text)
        return SqlValue();
    return *text;
}

// The name to store comes as its own argument and `account.displayName` is ignored, so
// CreateEmailAccount can drop a taken name without copying the account.
void InsertAccount(SqlConnection& connection, const Account& account,
                   const std::optional<std::string>& displayName) {
    connection.Run(
        "INSERT INTO accounts (account_id, entity_id, display_name, username, email, "
        "password_hash, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {account.accountId, account.entityId, Optional(displayName), Optional(account.username),
         Optional(account.email), Optional(account.passwordHash), account.createdAt});
}

// `sql` must select kAccountColumns and take exactly one parameter. Only the first row is used,
// which suits the lookups here because each names a single account.
std::optional<Account> FindOne(SqlConnection& connection, std::string_view sql,
                               const std::string& value) {
    const auto rows = connection.Run(sql, {value});
    if (rows.empty())
        return std::nullopt;
    return ToAccount(rows.front());
}

// Shared by the first lookup and the one after a lost race in SignInWithDevice; the text is built
// once, on first use.
const std::string& ByDeviceSql() {
    static const std::string sql = SelectAccounts(
        "device_logins d JOIN accounts a ON a.account_id = d.account_id WHERE d.device_id = $1");
    return sql;
}

}  // namespace

// Looks the device up before opening a transaction, so a returning player costs one read and takes
// no write lock. Only an unknown device with `create` set goes on to the insert.
DeviceSignIn SqlStore::SignInWithDevice(const std::string& deviceId, bool create,
                                        const Account& fresh, Account& out) {
    auto connection = database_->Acquire();
    if (auto found = FindOne(*connection, ByDeviceSql(), deviceId)) {
        out = std::move(*found);
        return DeviceSignIn::Found;
    }
    if (!create)
        return DeviceSignIn::NotFound;
    try {
        // Both rows go in together: if the device insert conflicts, the account insert is rolled
        // back too, so the loser of a race leaves no account without a login.
        InWriteTransaction(*connection, [&] {
            InsertAccount(*connection, fresh, fresh.displayName);
            connection->Run("INSERT INTO device_logins (device_id, account_id) VALUES ($1, $2)",
                            {deviceId, fresh.accountId});
        });
    } catch (const SqlError& error) {
        // Two first sign-ins of one device raced: the other one made the account.
        if (!error.IsConflict())
            throw;
        // The conflict may come from another unique value than the device. Then this lookup finds
        // nothing and the original error is thrown on.
        if (auto found = FindOne(*connection, ByDeviceSql(), deviceId)) {
            out = std::move(*found);
            return DeviceSignIn::Found;
        }
        throw;
    }
    out = fresh;
    return DeviceSignIn::Created;
}

bool SqlStore::CreateEmailAccount(const Account& account, bool& displayNameSet) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        // Checked before anything is written, so a taken email ends the call with false instead of
        // a conflict error.
        if (!connection->Run("SELECT 1 FROM accounts WHERE email = $1", {*account.email}).empty()) {
            return false;
        }
        // Without a display name the `&&` stops early, so no query runs and the flag is false.
        displayNameSet =
            account.displayName &&
            connection
                ->Run("SELECT 1 FROM accounts WHERE display_name = $1", {*account.displayName})
                .empty();
        InsertAccount(*connection, account,
                      displayNameSet ? account.displayName : std::optional<std::string>());
        return true;
    });
}

std::optional<Account> SqlStore::FindAccount(const std::string& accountId) {
    static const std::string sql = SelectAccounts("accounts a WHERE a.account_id = $1");
    auto connection = database_->Acquire();
    return FindOne(*connection, sql, accountId);
}

std::optional<Account> SqlStore::FindAccountByEmail(const std::string& email) {
    static const std::string sql = SelectAccounts("accounts a WHERE a.email = $1");
    auto connection = database_->Acquire();
    return FindOne(*connection, sql, email);
}

std::optional<Account> SqlStore::FindAccountByDisplayName(const std::string& displayName) {
    static const std::string sql = SelectAccounts("accounts a WHERE a.display_name = $1");
    auto connection = database_->Acquire();
    return FindOne(*connection, sql, displayName);
}

// Sorted by device id, so repeated calls give the same order; an account without devices gives an
// empty list.
std::vector<std::string> SqlStore::DevicesOf(const std::string& accountId) {
    auto connection = database_->Acquire();
    std::vector<std::string> devices;
    for (const auto& row : connection->Run(
             "SELECT device_id FROM device_logins WHERE account_id = $1 ORDER BY device_id",
             {accountId})) {
        devices.push_back(row.Text(0));
    }
    return devices;
}

LinkResult SqlStore::LinkDevice(const std::string& accountId, const std::string& deviceId,
                                bool force) {
    auto connection = database_->Acquire();
    // The lookup and the write share one transaction, so the decision rests on the row that is
    // then changed. If device D belongs to A, linking it to B gives TakenByAnotherAccount, or with
    // `force` repoints D's row at B. A's account row is not touched.
    return InWriteTransaction(*connection, [&] {
        const auto rows = connection->Run(
            "SELECT account_id FROM device_logins WHERE device_id = $1", {deviceId});
        if (rows.empty()) {
            connection->Run("INSERT INTO device_logins (device_id, account_id) VALUES ($1, $2)",
                            {deviceId, accountId});
            return LinkResult::Linked;
        }
        // Tested before `force`, so repeating a link is a success and not a clash.
        if (rows.front().Text(0) == accountId)
            return LinkResult::Linked;
        if (!force)
            return LinkResult::TakenByAnotherAccount;
        connection->Run("UPDATE device_logins SET account_id = $2 WHERE device_id = $1",
                        {deviceId, accountId});
        return LinkResult::Linked;
    });
}

bool SqlStore::UnlinkDevice(const std::string& accountId, const std::string& deviceId) {
    auto connection = database_->Acquire();
    return InWriteTransaction(*connection, [&] {
        // RETURNING yields one row per deleted login, so an empty result means that nothing
        // matched both the device and the account.
        return !connection
                    ->Run(
                        "DELETE FROM device_logins WHERE device_id = $1 AND account_id = $2 "
                        "RETURNING device_id",
                        {deviceId, accountId})
                    .empty();
    });
}

EmailLoginResult SqlStore::AddEmailLogin(const std::string& accountId, const std::string& email,
                                         const std::string& passwordHash,
                                         const std::string& username) {
    auto connection = database_->Acquire();
    try {
        return InWriteTransaction(*connection, [&] {
            const auto own =
                connection->Run("SELECT email FROM accounts WHERE account_id = $1", {accountId});
            // A missing account gives the same answer as one that already has an email, and
            // neither is changed.
            if (own.empty() || !own.front().IsNull(0))
                return EmailLoginResult::AccountHasEmail;
            if (!connection->Run("SELECT 1 FROM accounts WHERE email = $1", {email}).empty()) {
                return EmailLoginResult::EmailTaken;
            }
            connection->Run(
                "UPDATE accounts SET email = $2, password_hash = $3, username = $4 "
                "WHERE account_id = $1",
                {accountId, email, passwordHash, username});
            return EmailLoginResult::Added;
        });
    } catch (const SqlError& error) {
        // Another writer can store the same email between the check above and this update; the
        // conflict then gives the answer the check would have given.
        if (error.IsConflict())
            return EmailLoginResult::EmailTaken;
        throw;
    }
}

// Makes no lookup first: the database's conflict is the test, so two players asking for one name
// at once cannot both get it.
bool SqlStore::SetDisplayName(const std::string& accountId, const std::string& displayName) {
    auto connection = database_->Acquire();
    try {
        InWriteTransaction(*connection, [&] {
            connection->Run("UPDATE accounts SET display_name = $2 WHERE account_id = $1",
                            {accountId, displayName});
        });
        return true;
    } catch (const SqlError& error) {
        if (error.IsConflict())
            return false;
        throw;
    }
}

void SqlStore::CreateSession(const std::string& tokenHash, const std::string& accountId,
                             int64_t expiresAt, int64_t now) {
    // Sessions that ran out are swept when their player signs in again, and an account keeps
    // its newest sessions only, however often it signs in: creation order, not expiry (many
    // sign-ins within one second share their expiry time). On PostgreSQL two sign-ins of one
    // account would otherwise wait for each other's commit on the rows both delete: rows
    // another sign-in has locked are left to it.
    static const std::string sweepSql =
        "DELETE FROM sessions WHERE session_id IN (SELECT session_id FROM sessions WHERE "
        "account_id = $1 AND (expires_at <= $2 OR session_id <= (SELECT session_id FROM sessions "
        "WHERE account_id = $1 AND expires_at > $2 ORDER BY session_id DESC LIMIT 1 OFFSET $3))";
    // The shared text leaves its outer subquery open, and each variant closes it. SQLite has no
    // FOR UPDATE clause, hence the two forms.
    static const std::string sqliteSweep = sweepSql + ")";
    static const std::string postgresSweep = sweepSql + " FOR UPDATE SKIP LOCKED)";
    auto connection = database_->Acquire();
    // The insert comes first so that the sweep counts the new session. With live sessions 1 to 25,
    // newest first, OFFSET 20 skips 25 to 6 and lands on 5, so 1 to 5 are deleted and 20 stay.
    // With 20 or fewer the inner SELECT yields NULL, the comparison is not true, and only expired
    // rows go.
    connection->RunWrites({
        {"INSERT INTO sessions (token_hash, account_id, expires_at) VALUES ($1, $2, $3)",
         {tokenHash, accountId, expiresAt}},
        {database_->Dialect() == SqlDialect::Postgres ? postgresSweep : sqliteSweep,
         {accountId, now, static_cast<int64_t>(kSessionsPerAccount)}},
    });
}

// Does not filter on expiry: an expired row stays until a later sign-in of its account or another
// delete removes it.
std::optional<SessionRecord> SqlStore::FindSession(const std::string& tokenHash) {
    auto connection = database_->Acquire();
    const auto rows = connection->Run(
        "SELECT account_id, expires_at FROM sessions WHERE token_hash = $1", {tokenHash});
    if (rows.empty())
        return std::nullopt;
    return SessionRecord{rows.front().Text(0), rows.front().Int(1)};
}

void SqlStore::DeleteSession(const std::string& tokenHash) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run("DELETE FROM sessions WHERE token_hash = $1", {tokenHash});
    });
}

// A key with no row and a key whose window has run out both give 0; the stale row is left for
// RecordSignInFailure to restart.
int64_t SqlStore::CountSignInFailures(const std::string& key, int64_t windowStart) {
    auto connection = database_->Acquire();
    const auto rows = connection->Run(
        "SELECT failures FROM sign_in_failures WHERE failure_key = $1 AND window_start > $2",
        {key, windowStart});
    return rows.empty() ? 0 : rows.front().Int(0);
}

void SqlStore::RecordSignInFailure(const std::string& key, int64_t now, int64_t windowStart) {
    auto connection = database_->Acquire();
    // The window is fixed at its first failure and does not slide. With a window of 900 seconds
    // and a row of 3 failures opened at 500, a failure at 1000 (`windowStart` 100) makes 4 and
    // keeps 500; one at 1500 (`windowStart` 600) resets it to 1, opened at 1500. Both CASEs read
    // the row as it was before the update, and a single statement keeps concurrent failures from
    // overwriting each other's count.
    InWriteTransaction(*connection, [&] {
        // A window that has run out starts again at this failure.
        connection->Run(
            "INSERT INTO sign_in_failures (failure_key, window_start, failures) "
            "VALUES ($1, $2, 1) ON CONFLICT (failure_key) DO UPDATE SET "
            "failures = CASE WHEN sign_in_failures.window_start > $3 "
            "THEN sign_in_failures.failures + 1 ELSE 1 END, "
            "window_start = CASE WHEN sign_in_failures.window_start > $3 "
            "THEN sign_in_failures.window_start ELSE $2 END",
            {key, now, windowStart});
    });
}

void SqlStore::ClearSignInFailures(const std::string& key) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run("DELETE FROM sign_in_failures WHERE failure_key = $1", {key});
    });
}

// Adding a member again changes nothing, so the first `added_at` stays and callers may repeat the
// call.
void SqlStore::AddSessionMember(const std::string& sessionId, const std::string& accountId,
                                int64_t now) {
    auto connection = database_->Acquire();
    InWriteTransaction(*connection, [&] {
        connection->Run(
            "INSERT INTO session_members (session_id, account_id, added_at) VALUES ($1, $2, $3) "
            "ON CONFLICT (session_id, account_id) DO NOTHING",
            {sessionId, accountId, now});
    });
}

bool SqlStore::IsSessionMember(const std::string& sessionId, const std::string& accountId) {
    auto connection = database_->Acquire();
    return !connection
                ->Run("SELECT 1 FROM session_members WHERE session_id = $1 AND account_id = $2",
                      {sessionId, accountId})
                .empty();
}

}  // namespace chess::backend
