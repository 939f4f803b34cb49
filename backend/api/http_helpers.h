#pragma once
// The pieces every handler uses: JSON answers, error answers with a code and a short report,
// reading a JSON body, and finding out who calls (a signed-in player or the developer
// secret key) and whether it may act for the player it names.

#include <httplib.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "backend/api/api_context.h"
#include "platform/json/json_depth.h"

namespace chess::backend {

using nlohmann::json;

// An error answer: the HTTP status, a fixed code the clients act on, and a short report.
struct ApiError {
    int status;
    std::string code;
    std::string message;
};

void SendJson(httplib::Response& res, const json& body, int status = 200);
void SendError(httplib::Response& res, const ApiError& error);

// How deep a request's JSON may nest (see NestedWithin).
constexpr int kMaxJsonDepth = 32;

// True when a request body may go to the JSON parser: it holds no NUL byte (the parser would
// end the text there and take what comes before) and nests at most kMaxJsonDepth deep.
bool ParsableJson(std::string_view body);

// The body as a JSON object that ParsableJson accepts; on failure answers InvalidJson and
// returns nothing.
std::optional<json> ReadObject(const httplib::Request& req, httplib::Response& res);

// Who makes a request.
struct Caller {
    bool server = false;    // authorised by the developer secret key
    std::string accountId;  // the signed-in player (empty for the server)
};

enum class Allow { PlayerOnly, PlayerOrServer, ServerOnly };

// Checks the credentials ("Authorization: Bearer TOKEN", or "X-Secret-Key") and, when the
// route names a player, that the caller may act for it. Answers the refusal itself and
// returns nothing when the request may not go on.
std::optional<Caller> Authorize(ApiContext& ctx, const httplib::Request& req,
                                httplib::Response& res, Allow allow,
                                const std::string& forAccountId = {});

// Authorize, then ReadObject: the body of a request that may go on, or nothing when either
// has answered the refusal.
std::optional<json> AuthorizedBody(ApiContext& ctx, const httplib::Request& req,
                                   httplib::Response& res, Allow allow,
                                   const std::string& forAccountId);

// A required text member within bounds; answers InvalidParameter naming the member otherwise.
std::optional<std::string> TextMember(const json& body, const char* name, httplib::Response& res);

void InvalidParameter(httplib::Response& res, const std::string& what);

// What a text member must satisfy (one of the checks of backend/accounts/validation.h).
using TextCheck = bool (*)(std::string_view);

// A required text member that passes the check; answers InvalidParameter naming the member
// otherwise.
std::optional<std::string> ValidTextMember(const json& body, const char* name, TextCheck valid,
                                           httplib::Response& res);

struct TextRule {
    const char* name;
    TextCheck valid;
};

// Several required text members, in the order of the rules. Every member must be there before
// any is checked, so a missing member is named before an invalid one.
template <size_t N>
std::optional<std::array<std::string, N>> TextMembers(const json& body, const TextRule (&rules)[N],
                                                      httplib::Response& res) {
    std::array<std::string, N> values;
    for (size_t i = 0; i < N; ++i) {
        auto value = TextMember(body, rules[i].name, res);
        if (!value)
            return std::nullopt;
        values[i] = std::move(*value);
    }
    for (size_t i = 0; i < N; ++i) {
        if (!rules[i].valid(values[i])) {
            InvalidParameter(res, rules[i].name);
            return std::nullopt;
        }
    }
    return values;
}

// A route handler over the shared context, bound into what the HTTP server calls.
using RouteHandler = void (*)(ApiContext&, const httplib::Request&, httplib::Response&);
httplib::Server::Handler Bind(ApiContext& ctx, RouteHandler handler);

// The player path prefix; its one match is the account id.
constexpr const char* kPlayerPath = R"(/v1/players/([0-9A-F]{16}))";

// A route below the player path, e.g. PlayerRoute("/profile").
std::string PlayerRoute(const char* rest);

// A comma-separated list from the query (empty when absent).
std::vector<std::string> QueryList(const httplib::Request& req, const char* name);

}  // namespace chess::backend
