// GET /health: the load balancer's and the operator's check.
#include "backend/api/http_helpers.h"
#include "backend/api/routes.h"

namespace chess::backend {

void AddHealthRoutes(httplib::Server& server, ApiContext& ctx) {
    server.Get("/health", [&ctx](const httplib::Request&, httplib::Response& res) {
        const bool ok = ctx.store.Ping();
        SendJson(res, {{"status", ok ? "ok" : "unavailable"}, {"store", ctx.store.Kind()}},
                 ok ? 200 : 503);
    });
}

}  // namespace chess::backend
