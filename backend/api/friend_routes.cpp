// Friends by display name and the friend leaderboard of a statistic.
#include "backend/accounts/validation.h"
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"

namespace chess::backend {

namespace {

// Checks run from cheap to costly: the caller's right to act for this account, then the form of
// the name, then the store lookups. AuthorizedBody and ValidTextMember are given the response, so
// a missing result just returns.
void AddFriend(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    const auto body = AuthorizedBody(ctx, req, res, Allow::PlayerOnly, accountId);
    if (!body)
        return;
    const auto name = ValidTextMember(*body, "displayName", IsValidDisplayName, res);
    if (!name)
        return;
    // The dereference relies on IsValidDisplayName having accepted the name just above; keep the
    // two steps in this order.
    const auto other = ctx.store.FindAccountByDisplayName(*NormalizeDisplayName(*name));
    if (!other)
        return SendError(res, {404, "PlayerNotFound", "No player has this name."});
    // Compares account ids and not the typed names, so a different spelling that leads to the
    // player's own account is caught too.
    if (other->accountId == accountId) {
        return SendError(res, {400, "CannotAddSelf", "A player cannot be its own friend."});
    }
    switch (ctx.store.AddFriend(accountId, other->accountId, limits::kFriends)) {
        case FriendResult::AlreadyFriends:
            return SendError(res, {409, "AlreadyFriends", "This player is a friend already."});
        case FriendResult::TooManyFriends:
            return SendError(res, {409, "TooManyFriends", "The friends list is full."});
        case FriendResult::Added:
            return SendJson(res, {{"accountId", other->accountId}});
    }
}

void RemoveFriend(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    if (!Authorize(ctx, req, res, Allow::PlayerOnly, accountId))
        return;
    // Group 2 is the friend's id. The route admits only 16 digits or capital letters A to F, so
    // any other form never reaches this handler.
    if (!ctx.store.RemoveFriend(accountId, req.matches[2])) {
        return SendError(res, {404, "NotAFriend", "This player is not a friend."});
    }
    SendJson(res, json::object());
}

// Reads an optional whole number from 0 to high. A missing parameter gives the fallback, while one
// that is present but empty is refused, as are signs, spaces and fractions.
bool ParseCount(const httplib::Request& req, const char* name, int64_t fallback, int64_t high,
                int64_t& out) {
    if (!req.has_param(name)) {
        out = fallback;
        return true;
    }
    const std::string text = req.get_param_value(name);
    // At most 9 digits means at most 999,999,999, so stoll can neither overflow nor throw. Leading
    // zeros count: "007" gives 7, but ten digits are refused whatever their value.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoll(text);
    return out <= high;
}

void Leaderboard(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string accountId = req.matches[1];
    if (!Authorize(ctx, req, res, Allow::PlayerOnly, accountId))
        return;
    const std::string statistic = req.get_param_value("statistic");
    if (!IsValidName(statistic))
        return InvalidParameter(res, "statistic");
    int64_t start = 0;
    int64_t count = 0;
    if (!ParseCount(req, "start", 0, 100000000, start))
        return InvalidParameter(res, "start");
    // A missing max gives a full page, which is also the largest page allowed. Zero passes
    // ParseCount, since it is a valid start, and so is refused here.
    if (!ParseCount(req, "max", limits::kLeaderboardPage, limits::kLeaderboardPage, count) ||
        count == 0) {
        return InvalidParameter(res, "max");
    }
    json entries = json::array();
    for (const auto& entry : ctx.store.FriendLeaderboard(accountId, statistic, start, count)) {
        entries.push_back({{"position", entry.position},
                           {"accountId", entry.accountId},
                           {"displayName", entry.displayName},
                           {"value", entry.value}});
    }
    SendJson(res, {{"entries", std::move(entries)}});
}

}  // namespace

// The handlers read the account id from group 1 and the friend's id from group 2, so the prefix
// added by PlayerRoute must hold exactly one capture group.
void AddFriendRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Post(PlayerRoute("/friends"), Bind(ctx, AddFriend));
    server.Delete(PlayerRoute("/friends/([0-9A-F]{16})"), Bind(ctx, RemoveFriend));
    server.Get(PlayerRoute("/friends/leaderboard"), Bind(ctx, Leaderboard));
}

}  // namespace chess::backend
