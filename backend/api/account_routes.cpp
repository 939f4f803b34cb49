// The signed-in player's own account: profile, display name, e-mail login, device ids.
#include "backend/accounts/crypto.h"
#include "backend/accounts/validation.h"
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"

namespace chess::backend {

namespace {

void GetProfile(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    // Comes before the lookup, so a caller who is refused does not reach the 404 that tells
    // whether an account exists.
    if (!Authorize(ctx, req, res, Allow::PlayerOnly, accountId))
        return;
    const auto account = ctx.store.FindAccount(accountId);
    if (!account)
        return SendError(res, {404, "AccountNotFound", "No account has this id."});
    // The e-mail login comes first: the app reads the first linked account's address.
    json linked = json::array();
    // Filled from the e-mail login alone. An account with an e-mail and two devices gives three
    // linked accounts and one contact e-mail; without the e-mail it gives two and none.
    json contactEmails = json::array();
    if (account->email) {
        linked.push_back({{"platform", "Email"},
                          {"email", *account->email},
                          {"username", account->username ? json(*account->username) : json()}});
        contactEmails.push_back({{"email", *account->email}});
    }
    for (const std::string& device : ctx.store.DevicesOf(accountId)) {
        // The null e-mail keeps the key present in device entries too, so a reader of the first
        // linked account finds it even when the account has no e-mail login.
        linked.push_back({{"platform", "AndroidDevice"}, {"deviceId", device}, {"email", nullptr}});
    }
    SendJson(res, {{"profile",
                    {{"accountId", account->accountId},
                     {"entityId", account->entityId},
                     {"displayName", account->displayName ? json(*account->displayName) : json()},
                     {"createdAt", account->createdAt},
                     {"linkedAccounts", std::move(linked)},
                     {"contactEmails", std::move(contactEmails)}}}});
}

void SetDisplayName(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto body = AuthorizedBody(ctx, req, res, Allow::PlayerOnly, accountId);
    if (!body)
        return;
    const auto text = ValidTextMember(*body, "displayName", IsValidDisplayName, res);
    if (!text)
        return;
    // Dereferenced below without a check, so IsValidDisplayName must accept only text that
    // NormalizeDisplayName can turn into a name. Keep the two in step when changing either.
    const auto name = NormalizeDisplayName(*text);
    // The store decides whether the name is taken as part of setting it, so there is no separate
    // lookup here that another request could slip behind.
    if (!ctx.store.SetDisplayName(accountId, *name)) {
        return SendError(res, {409, "DisplayNameTaken", "Another player has this name."});
    }
    // Answers the normalized name, which may differ from the text sent, so that the app can show
    // what was stored.
    SendJson(res, {{"displayName", *name}});
}

void AddEmailLogin(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto body = AuthorizedBody(ctx, req, res, Allow::PlayerOnly, accountId);
    if (!body)
        return;
    const auto login = TextMembers(
        *body,
        {{"email", IsValidEmail}, {"password", IsValidPassword}, {"username", IsValidUsername}},
        res);
    if (!login)
        return;
    // Unpacks by position: the order must match the list given to TextMembers, or the values would
    // change places without a compile error, all being text.
    const auto& [email, password, username] = *login;
    // The store gets the normalized address and a hash, not the password itself. There is no
    // default case, so compilers that warn about unhandled enumerators will point here if a result
    // is added; without a case for it, the handler would return with no answer written.
    switch (ctx.store.AddEmailLogin(accountId, NormalizeEmail(email), HashPassword(password),
                                    username)) {
        case EmailLoginResult::EmailTaken:
            return SendError(res, {409, "EmailTaken", "An account with this e-mail exists."});
        case EmailLoginResult::AccountHasEmail:
            return SendError(res, {409, "AccountHasEmail", "This account has an e-mail login."});
        case EmailLoginResult::Added:
            return SendJson(res, json::object());
    }
}

void LinkDevice(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto body = AuthorizedBody(ctx, req, res, Allow::PlayerOnly, accountId);
    if (!body)
        return;
    const auto deviceId = ValidTextMember(*body, "deviceId", IsValidDeviceId, res);
    if (!deviceId)
        return;
    // Optional: a missing "force" means false, while a value that is present must be a real
    // boolean. The text "true", the number 1 and null are all refused.
    const auto force = body->find("force");
    if (force != body->end() && !force->is_boolean())
        return InvalidParameter(res, "force");
    const bool moveOver = force != body->end() && force->get<bool>();
    // Without force, a device held by another account is meant to end in the 409, leaving the app
    // to ask again with force set. Every other result of the store is answered as success.
    if (ctx.store.LinkDevice(accountId, *deviceId, moveOver) == LinkResult::TakenByAnotherAccount) {
        return SendError(res, {409, "DeviceLinkedToAnotherAccount",
                               "This device is linked to another account."});
    }
    SendJson(res, json::object());
}

void UnlinkDevice(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto body = AuthorizedBody(ctx, req, res, Allow::PlayerOnly, accountId);
    if (!body)
        return;
    // Uses the same check as LinkDevice, so an id that could be linked can also be named here.
    const auto deviceId = ValidTextMember(*body, "deviceId", IsValidDeviceId, res);
    if (!deviceId)
        return;
    // The store is given the account along with the device, and its false becomes the 404; the
    // handler does not say whether some other account holds the device.
    if (!ctx.store.UnlinkDevice(accountId, *deviceId)) {
        return SendError(res,
                         {404, "DeviceNotLinked", "This device is not linked to the account."});
    }
    SendJson(res, json::object());
}

}  // namespace

// The handlers take the account id from the first capture of the path, so PlayerRoute's pattern
// must keep the id as its first group. The library matches a pattern against the whole path, so
// "/devices" does not catch "/devices/unlink" and the order of these lines is free.
void AddAccountRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Get(PlayerRoute("/profile"), Bind(ctx, GetProfile));
    server.Post(PlayerRoute("/display-name"), Bind(ctx, SetDisplayName));
    server.Post(PlayerRoute("/email-login"), Bind(ctx, AddEmailLogin));
    server.Post(PlayerRoute("/devices"), Bind(ctx, LinkDevice));
    server.Post(PlayerRoute("/devices/unlink"), Bind(ctx, UnlinkDevice));
}

}  // namespace chess::backend
