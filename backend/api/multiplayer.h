#pragma once
// The multiplayer areas of one backend process: the allocator of this host's match servers,
// the queue's matcher and the folder of the served balance tables. Their routes take this
// besides the shared context.

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>

#include "backend/allocator/allocator.h"
#include "backend/api/api_context.h"
#include "backend/api/housekeeping.h"
#include "backend/api/http_helpers.h"
#include "backend/matchmaking/matcher.h"

namespace chess::backend {

constexpr const char* kEntityType = "title_player_account";

struct Multiplayer {
    // Throws std::runtime_error when a multiplayer setting cannot be used.
    explicit Multiplayer(ApiContext& context);
    ~Multiplayer();

    // Starts the allocator's threads, the matcher and the housekeeping, once the port is bound.
    void Start(int boundPort);

    ApiContext& ctx;
    std::unique_ptr<MatchServerAllocator> allocator;
    std::unique_ptr<Matcher> matcher;
    std::unique_ptr<Housekeeping> housekeeping;
};

// The signed-in caller and its entity id, when `entity` ({"id", "type"}) names the caller.
struct EntityCaller {
    std::string accountId;
    std::string entityId;
};
std::optional<EntityCaller> AuthorizeEntity(ApiContext& ctx, const httplib::Request& req,
                                            httplib::Response& res, const json& entity);
// An entity object as the answers write it.
json EntityJson(const std::string& entityId);
// {"entity": {...}} of a member, owner or creator in a request body.
const json* EntityOf(const json& body, const char* member);

// A handler over the multiplayer parts.
using MultiplayerHandler = void (*)(Multiplayer&, const httplib::Request&, httplib::Response&);
httplib::Server::Handler Bind(Multiplayer& mp, MultiplayerHandler handler);

void AddMatchmakingRoutes(httplib::Server& server, Multiplayer& mp);
void AddLobbyRoutes(httplib::Server& server, Multiplayer& mp);
void AddAllocationRoutes(httplib::Server& server, Multiplayer& mp);
void AddBalanceRoutes(httplib::Server& server, Multiplayer& mp);
void AddBalancePageRoutes(httplib::Server& server, Multiplayer& mp);
void AddMetricsRoutes(httplib::Server& server, Multiplayer& mp);

}  // namespace chess::backend
