#pragma once
// One function per area adds that area's routes. A new area (matchmaking, lobbies, the
// hosted-server agent, the balance tables) brings its own file and one line in service.cpp.

#include <httplib.h>

#include "backend/api/api_context.h"

namespace chess::backend {

void AddHealthRoutes(httplib::Server& server, ApiContext& ctx);
void AddSignInRoutes(httplib::Server& server, ApiContext& ctx);
void AddAccountRoutes(httplib::Server& server, ApiContext& ctx);
void AddPlayerDataRoutes(httplib::Server& server, ApiContext& ctx);
void AddFriendRoutes(httplib::Server& server, ApiContext& ctx);
void AddServerRoutes(httplib::Server& server, ApiContext& ctx);
void AddResetPageRoutes(httplib::Server& server, ApiContext& ctx);
void AddGameRoutes(httplib::Server& server, ApiContext& ctx);

}  // namespace chess::backend
