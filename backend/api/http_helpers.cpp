/*
 * Turns requests into checked input and results into JSON answers for the route handlers. A helper
 * that returns an optional has already written the refusal into the response when it comes back
 * empty, so a handler just returns. AuthorizedBody checks the credentials before it parses the
 * body, and the refusals go out through SendError and SendJson in one shape.
 */
#include "backend/api/http_helpers.h"

#include "backend/accounts/crypto.h"

namespace chess::backend {

void SendJson(httplib::Response& res, const json& body, int status) {
    res.status = status;
    // With the default error handler, dump throws on text that is not valid UTF-8; replace puts a
    // substitute character there, so the answer still goes out.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& res, const ApiError& error) {
    SendJson(res, {{"error", error.code}, {"message", error.message}}, error.status);
}

bool ParsableJson(std::string_view body) {
    return body.find('\0') == std::string_view::npos && NestedWithin(body, kMaxJsonDepth);
}

std::optional<json> ReadObject(const httplib::Request& req, httplib::Response& res) {
    // The depth and NUL checks come before the parser sees the text. Parsing runs with exceptions
    // off, so malformed text gives the same discarded value as a body that was never parsed, and
    // one test below covers both.
    json body = ParsableJson(req.body) ? json::parse(req.body, nullptr, false)
                                       : json(json::value_t::discarded);
    if (body.is_discarded() || !body.is_object()) {
        SendError(res, {400, "InvalidJson", "The request body is not a JSON object."});
        return std::nullopt;
    }
    return body;
}

void InvalidParameter(httplib::Response& res, const std::string& what) {
    SendError(res, {400, "InvalidParameter", "Missing or invalid " + what + "."});
}

std::optional<std::string> TextMember(const json& body, const char* name, httplib::Response& res) {
    const auto found = body.find(name);
    if (found == body.end() || !found->is_string()) {
        InvalidParameter(res, name);
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<std::string> ValidTextMember(const json& body, const char* name, TextCheck valid,
                                           httplib::Response& res) {
    auto value = TextMember(body, name, res);
    // An empty value means TextMember has already answered, so the check is skipped and the
    // refusal is not written twice.
    if (value && !valid(*value)) {
        InvalidParameter(res, name);
        return std::nullopt;
    }
    return value;
}

std::optional<Caller> Authorize(ApiContext& ctx, const httplib::Request& req,
                                httplib::Response& res, Allow allow,
                                const std::string& forAccountId) {
    // The secret key header decides the path by its presence: a request that carries it is never
    // tried as a player, even if it has a bearer token too.
    if (req.has_header("X-Secret-Key")) {
        if (allow == Allow::PlayerOnly) {
            SendError(res, {403, "Forbidden", "This operation is for signed-in players."});
            return std::nullopt;
        }
        if (!SecretEquals(req.get_header_value("X-Secret-Key"), ctx.settings.secretKey)) {
            SendError(res, {401, "WrongSecretKey", "The developer secret key is wrong."});
            return std::nullopt;
        }
        // A player's session settles which account it may act for, but the server may name any, so
        // the account must be looked up here.
        if (!forAccountId.empty() && !ctx.store.FindAccount(forAccountId)) {
            SendError(res, {404, "AccountNotFound", "No account has this id."});
            return std::nullopt;
        }
        return Caller{true, {}};
    }
    if (allow == Allow::ServerOnly) {
        SendError(res, {401, "WrongSecretKey", "The developer secret key is missing."});
        return std::nullopt;
    }
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // The size test refuses a header that is the prefix with no token after it.
    if (!header.starts_with(kBearer) || header.size() == kBearer.size()) {
        SendError(res, {401, "NotSignedIn", "Sign in first."});
        return std::nullopt;
    }
    // Sessions are looked up by the hash of the token, so the token itself is not what the store
    // is asked for.
    const auto session = ctx.store.FindSession(TokenHash(header.substr(kBearer.size())));
    if (!session) {
        SendError(res, {401, "NotSignedIn", "The session is unknown; sign in again."});
        return std::nullopt;
    }
    // The expiry second is already too late: a session with expiresAt 1000 works at 999 and is
    // refused at 1000.
    if (session->expiresAt <= ctx.now()) {
        SendError(res, {401, "SessionExpired", "The session has expired; sign in again."});
        return std::nullopt;
    }
    if (!forAccountId.empty() && forAccountId != session->accountId) {
        SendError(res, {403, "Forbidden", "A player may only act for its own account."});
        return std::nullopt;
    }
    return Caller{false, session->accountId};
}

std::optional<json> AuthorizedBody(ApiContext& ctx, const httplib::Request& req,
                                   httplib::Response& res, Allow allow,
                                   const std::string& forAccountId) {
    if (!Authorize(ctx, req, res, allow, forAccountId))
        return std::nullopt;
    return ReadObject(req, res);
}

httplib::Server::Handler Bind(ApiContext& ctx, RouteHandler handler) {
    // The handler pointer is copied but the context is held by reference, so the context must
    // outlive the server that keeps this closure.
    return [&ctx, handler](const httplib::Request& req, httplib::Response& res) {
        handler(ctx, req, res);
    };
}

std::string PlayerRoute(const char* rest) {
    return std::string(kPlayerPath) + rest;
}

std::vector<std::string> QueryList(const httplib::Request& req, const char* name) {
    std::vector<std::string> out;
    if (!req.has_param(name))
        return out;
    const std::string value = req.get_param_value(name);
    size_t start = 0;
    // Empty items are dropped: "a,,b" gives "a" at 0, nothing at 2, where the next comma stands,
    // and "b" at 3. A trailing comma leaves start equal to the size, which substr and find both
    // accept.
    while (start <= value.size()) {
        const size_t comma = value.find(',', start);
        const size_t end = comma == std::string::npos ? value.size() : comma;
        if (end > start)
            out.push_back(value.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

}  // namespace chess::backend
