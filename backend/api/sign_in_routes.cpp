// Sign-in by device id and by e-mail, registration, the recovery mail and signing out.
#include <chrono>
#include <thread>

#include "backend/accounts/crypto.h"
#include "backend/accounts/validation.h"
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

// Missing display names become JSON null instead of being left out, so clients find the same three
// keys in every profile.
json ProfileJson(const Account& account) {
    return {{"accountId", account.accountId},
            {"entityId", account.entityId},
            {"displayName", account.displayName ? json(*account.displayName) : json(nullptr)}};
}

// Opens a session for the account and answers the sign-in result.
void SignedIn(ApiContext& ctx, httplib::Response& res, const Account& account, bool created) {
    // The raw token goes only into the answer. The store receives its hash, so SignOut must hash
    // the presented token with the same TokenHash to find the session again.
    const std::string token = NewToken();
    const int64_t now = ctx.now();
    // Times are in seconds. The int64_t factor makes the product 64 bits wide: the default of 24
    // hours adds 86400 to `now`.
    const int64_t expiresAt = now + int64_t{3600} * ctx.settings.sessionHours;
    ctx.store.CreateSession(TokenHash(token), account.accountId, expiresAt, now);
    ctx.metrics.OnSignIn(created);
    json accountInfo = {{"username", account.username ? json(*account.username) : json(nullptr)},
                        {"email", account.email ? json(*account.email) : json(nullptr)}};
    SendJson(res, {{"sessionToken", token},
                   {"expiresAt", expiresAt},
                   {"accountId", account.accountId},
                   {"entityId", account.entityId},
                   {"newlyCreated", created},
                   {"profile", ProfileJson(account)},
                   {"accountInfo", std::move(accountInfo)}});
}

// The checks every sign-in request passes first: the per-address limit and the title id.
std::optional<json> SignInBody(ApiContext& ctx, const httplib::Request& req,
                               httplib::Response& res) {
    // Counted before the body is read, so malformed requests and wrong title ids use up the
    // address's allowance too. Device, e-mail, register and recovery requests draw on this one
    // limiter.
    if (!ctx.signInLimiter.Allow(req.remote_addr, ctx.now())) {
        SendError(res, {429, "TooManyRequests", "Too many sign-in requests; wait a minute."});
        return std::nullopt;
    }
    // ReadObject and TextMember are handed `res` to write their own error. An empty result
    // therefore means the request is already answered, and callers up the chain just return.
    auto body = ReadObject(req, res);
    if (!body)
        return std::nullopt;
    const auto title = TextMember(*body, "titleId", res);
    if (!title)
        return std::nullopt;
    if (*title != ctx.settings.titleId) {
        SendError(res, {400, "InvalidTitleId", "Unknown title id."});
        return std::nullopt;
    }
    return body;
}

// A hash to check wrong passwords against when the address has no account, so the answer
// takes as long as for a real account.
const std::string& DecoyHash() {
    // Hashed once, on the first call; C++ makes that initialization safe among concurrent
    // requests. The token behind it is discarded, so nobody knows a password that matches.
    static const std::string hash = HashPassword(NewToken());
    return hash;
}

// The keys failed password sign-ins are counted under: the account (its e-mail), the address,
// and the two together.
struct FailureKeys {
    // Must already be normalized, or different spellings of one address would be counted apart.
    // The prefixes keep the three kinds of count from mixing in the store.
    std::string email;
    std::string address;
    std::string Account() const { return "account:" + email; }
    std::string Address() const { return "address:" + address; }
    std::string Pair() const { return "account-address:" + email + " " + address; }
};

// Check verifies the password at once, Slow verifies it after failedSignInDelayMs, and Refuse
// answers 429 without looking at the password.
enum class FailureVerdict { Check, Slow, Refuse };

// An address that failed too often, for this account or for any, is refused. An account that
// failed too often from all addresses together is not closed to everyone, which would let a
// stranger lock its player out: an address that has failed for it already is refused, and
// one that has not is heard after a wait.
FailureVerdict CheckFailures(ApiContext& ctx, const FailureKeys& keys, int64_t windowStart) {
    const int64_t perAccount = ctx.settings.failedSignInsPerAccount;
    const int64_t pair = ctx.store.CountSignInFailures(keys.Pair(), windowStart);
    // With the defaults, 10 failures of this address for this account refuse it, and so do 50
    // failures of this address over all accounts.
    if (pair >= perAccount || ctx.store.CountSignInFailures(keys.Address(), windowStart) >=
                                  ctx.settings.failedSignInsPerAddress) {
        return FailureVerdict::Refuse;
    }
    if (ctx.store.CountSignInFailures(keys.Account(), windowStart) < perAccount)
        return FailureVerdict::Check;
    // Reached only when the account as a whole is over its limit. With 10 failures from elsewhere,
    // an address with none of its own gets Slow, while one with a single failure gets Refuse,
    // although 1 is far below its own limit of 10.
    return pair > 0 ? FailureVerdict::Refuse : FailureVerdict::Slow;
}

void SignInWithDevice(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    auto body = SignInBody(ctx, req, res);
    if (!body)
        return;
    const auto deviceId = ValidTextMember(*body, "deviceId", IsValidDeviceId, res);
    if (!deviceId)
        return;
    // A request without createAccount only looks the device up; an unknown device is then answered
    // with 404.
    const bool create = body->value("createAccount", false);
    Account fresh;
    // Looking up and creating are one store call, so the ids a new account would need are made
    // beforehand. The answer is built from `account`, which the store fills, and not from `fresh`.
    fresh.accountId = NewId();
    fresh.entityId = NewId();
    fresh.createdAt = ctx.now();
    Account account;
    switch (ctx.store.SignInWithDevice(*deviceId, create, fresh, account)) {
        case DeviceSignIn::NotFound:
            return SendError(res, {404, "AccountNotFound", "No account is linked to this device."});
        case DeviceSignIn::Created:
            return SignedIn(ctx, res, account, true);
        case DeviceSignIn::Found:
            return SignedIn(ctx, res, account, false);
    }
}

void SignInWithEmail(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    auto body = SignInBody(ctx, req, res);
    if (!body)
        return;
    const auto emailText = TextMember(*body, "email", res);
    if (!emailText)
        return;
    const auto password = TextMember(*body, "password", res);
    if (!password)
        return;
    // Normalized before the failure keys are built and the account is looked up, so both use the
    // same form that Register stores.
    const std::string email = NormalizeEmail(*emailText);
    const int64_t now = ctx.now();
    const FailureKeys keys{email, req.remote_addr};
    // With the default of 15 minutes, failures from the last 900 seconds count.
    const int64_t windowStart = now - int64_t{60} * ctx.settings.failedSignInWindowMinutes;
    // Runs before any password hashing. A refused attempt returns here and records no failure, so
    // retrying while refused does not prolong the refusal.
    switch (CheckFailures(ctx, keys, windowStart)) {
        case FailureVerdict::Refuse:
            return SendError(
                res, {429, "TooManyAttempts", "Too many failed sign-ins; try again later."});
        case FailureVerdict::Slow:
            // The wait holds the thread that serves this request; afterwards the password is
            // checked as usual.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(ctx.settings.failedSignInDelayMs));
            break;
        case FailureVerdict::Check:
            break;
    }
    std::optional<Account> account;
    // Input that cannot belong to an account skips the lookup but not the steps below, so it ends
    // in the same 401 as a wrong password.
    if (IsValidEmail(email) && password->size() <= limits::kPasswordMax) {
        account = ctx.store.FindAccountByEmail(email);
    }
    // An account without a password hash is treated exactly like an unknown address.
    const bool known = account && account->passwordHash;
    // VerifyPassword stands left of && so that it runs even when `known` is false. Swapped,
    // unknown addresses would skip the hashing and answer noticeably faster. The `&& known` also
    // rules out any success against the decoy.
    const bool ok =
        VerifyPassword(known ? *account->passwordHash : DecoyHash(), *password) && known;
    if (!ok) {
        // One failure feeds all three counts that CheckFailures reads. It is recorded for
        // addresses without an account as well, so the limits do not reveal which addresses exist.
        for (const std::string& key : {keys.Account(), keys.Address(), keys.Pair()})
            ctx.store.RecordSignInFailure(key, now, windowStart);
        log::Debug("Sign-in refused: wrong e-mail or password");
        return SendError(res, {401, "InvalidEmailOrPassword", "Wrong e-mail or password."});
    }
    // The failures of this address end with its right password; those of others still count.
    ctx.store.ClearSignInFailures(keys.Pair());
    SignedIn(ctx, res, *account, false);
}

void Register(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    auto body = SignInBody(ctx, req, res);
    if (!body)
        return;
    const auto fields = TextMembers(*body,
                                    {{"email", IsValidEmail},
                                     {"password", IsValidPassword},
                                     {"username", IsValidUsername},
                                     {"displayName", IsValidDisplayName}},
                                    res);
    if (!fields)
        return;
    // The names bind by position and must stay in the order of the list passed to TextMembers.
    const auto& [email, password, username, displayName] = *fields;
    Account account;
    account.accountId = NewId();
    account.entityId = NewId();
    account.email = NormalizeEmail(email);
    account.username = username;
    account.displayName = NormalizeDisplayName(displayName);
    account.passwordHash = HashPassword(password);
    account.createdAt = ctx.now();
    bool displayNameSet = false;
    // No lookup comes first: the store's own result decides whether the e-mail is taken.
    if (!ctx.store.CreateEmailAccount(account, displayNameSet)) {
        return SendError(res, {409, "EmailTaken", "An account with this e-mail exists."});
    }
    // The account can be created without the requested display name. Clearing it here makes the
    // profile in the answer show null instead of a name the account does not hold.
    if (!displayNameSet)
        account.displayName.reset();
    SignedIn(ctx, res, account, true);
}

void SendRecovery(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    auto body = SignInBody(ctx, req, res);
    if (!body)
        return;
    const auto emailText = ValidTextMember(*body, "email", IsValidEmail, res);
    if (!emailText)
        return;
    const std::string email = NormalizeEmail(*emailText);
    // The answer is the same whether or not the address has an account.
    const auto account = ctx.store.FindAccountByEmail(email);
    // Accounts without a password get no mail, and the caller is not told so.
    if (account && account->passwordHash) {
        const std::string token = NewToken();
        const int64_t now = ctx.now();
        OutboxMail mail;
        mail.recipient = email;
        mail.subject = "Reset your password";
        mail.body =
            "Someone asked to reset the password of your account.\r\n"
            "To choose a new password, open this link within " +
            std::to_string(ctx.settings.resetMinutes) + " minutes:\r\n" +
            ctx.settings.ResetPageUrl() + "?token=" + token +
            "\r\nIf it was not you, ignore this mail.";
        mail.createdAt = now;
        // The mail carries the raw token while the recovery is stored under its hash, valid for
        // 1800 seconds by default. The last argument is the allowance: by default 3 mails for the
        // account since one hour ago. An empty result means it is used up.
        const auto id = ctx.store.CreateRecovery(
            TokenHash(token), account->accountId, now + int64_t{60} * ctx.settings.resetMinutes,
            mail, {ctx.settings.recoveryMailsPerAccountHour, now - 3600});
        if (id) {
            mail.id = *id;
            ctx.mailer.Send(mail);
        } else {
            log::Debug("Recovery mail not sent: the account had its mails of this hour");
        }
    }
    // Reached with or without an account, and also when the hourly allowance is spent, so the body
    // gives none of this away.
    SendJson(res, json::object());
}

void SignOut(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    if (!Authorize(ctx, req, res, Allow::PlayerOnly))
        return;
    const std::string header = req.get_header_value("Authorization");
    // Cutting off the seven characters of "Bearer " relies on Authorize having accepted the
    // header; on a shorter one substr would throw. Only this session is deleted.
    ctx.store.DeleteSession(TokenHash(header.substr(std::string_view("Bearer ").size())));
    SendJson(res, json::object());
}

}  // namespace

// The first four handlers start with SignInBody and so share its limit and title check. SignOut is
// authorized by its session instead and needs no title id.
void AddSignInRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Post("/v1/auth/device", Bind(ctx, SignInWithDevice));
    server.Post("/v1/auth/email", Bind(ctx, SignInWithEmail));
    server.Post("/v1/auth/register", Bind(ctx, Register));
    server.Post("/v1/auth/recovery", Bind(ctx, SendRecovery));
    server.Post("/v1/auth/signout", Bind(ctx, SignOut));
}

}  // namespace chess::backend
