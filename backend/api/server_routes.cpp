// What only the developer secret key opens: the operator's lists of player events and
// outgoing mail.
#include "backend/accounts/validation.h"
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"

namespace chess::backend {

namespace {

// Reads an unsigned decimal query parameter. -1 means refused, so callers test for a negative
// result and low must never be below 0. When the parameter is absent the fallback is returned
// without a range check, so it has to lie in range itself.
int64_t NumberParam(const httplib::Request& req, const char* name, int64_t fallback, int64_t low,
                    int64_t high) {
    if (!req.has_param(name))
        return fallback;
    const std::string text = req.get_param_value(name);
    // Eighteen digits stay below INT64_MAX, so std::stoll cannot overflow and throw. The digit
    // test also refuses signs and spaces: "-5" and "+5" both give -1, as does an empty value.
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int64_t value = std::stoll(text);
    return value < low || value > high ? -1 : value;
}

void ListEvents(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    if (!Authorize(ctx, req, res, Allow::ServerOnly))
        return;
    EventFilter filter;
    // The filter fields stay unset when their parameter is absent. One that is present but empty
    // is set and still goes through the validity check.
    if (req.has_param("name")) {
        filter.name = req.get_param_value("name");
        if (!IsValidName(*filter.name))
            return InvalidParameter(res, "name");
    }
    if (req.has_param("accountId")) {
        filter.accountId = req.get_param_value("accountId");
        if (!IsValidAccountId(*filter.accountId))
            return InvalidParameter(res, "accountId");
    }
    filter.afterId = NumberParam(req, "after", 0, 0, INT64_MAX / 2);
    // A limit of 0 or 1001 is answered as an invalid parameter rather than clamped to the nearest
    // bound.
    filter.limit = NumberParam(req, "limit", 100, 1, 1000);
    if (filter.afterId < 0)
        return InvalidParameter(res, "after");
    if (filter.limit < 0)
        return InvalidParameter(res, "limit");
    json list = json::array();
    for (const PlayerEvent& event : ctx.store.ListEvents(filter)) {
        list.push_back({{"eventId", event.id},
                        {"accountId", event.accountId},
                        {"name", event.name},
                        {"body", event.body},
                        {"createdAt", event.createdAt}});
    }
    SendJson(res, {{"events", std::move(list)}});
}

void ListOutbox(ApiContext& ctx, const httplib::Request& req, httplib::Response& res) {
    if (!Authorize(ctx, req, res, Allow::ServerOnly))
        return;
    // To read on from a page, pass its last mailId as after; 0 starts from the beginning.
    const int64_t after = NumberParam(req, "after", 0, 0, INT64_MAX / 2);
    const int64_t limit = NumberParam(req, "limit", 100, 1, 1000);
    if (after < 0)
        return InvalidParameter(res, "after");
    if (limit < 0)
        return InvalidParameter(res, "limit");
    json list = json::array();
    for (const OutboxMail& mail : ctx.store.ListOutbox(after, limit)) {
        list.push_back({{"mailId", mail.id},
                        {"recipient", mail.recipient},
                        {"subject", mail.subject},
                        {"body", mail.body},
                        {"createdAt", mail.createdAt},
                        {"sent", mail.sent}});
    }
    SendJson(res, {{"mails", std::move(list)}});
}

}  // namespace

// The key check sits in the handlers and not in this registration, so a new handler has to start
// with Authorize too.
void AddServerRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Get("/v1/server/events", Bind(ctx, ListEvents));
    server.Get("/v1/server/outbox", Bind(ctx, ListOutbox));
}

}  // namespace chess::backend
