// "Request a multiplayer server" and the hosted-server agent's state reports.
#include "backend/accounts/validation.h"
#include "backend/api/multiplayer.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

constexpr size_t kRegionsMax = 16;

// The server id is what the started process proves itself with in its agent reports, so
// only a caller with the secret key learns it, never a player.
json ServerJson(const ServerRecord& server, const Caller& caller) {
    json out = {
        {"sessionId", server.sessionId.value_or("")},
        {"ipv4Address", server.address},
        {"ports", json::array({{{"name", "game"}, {"num", server.port}, {"protocol", "UDP"}}})},
        {"region", server.region}};
    if (caller.server)
        out["serverId"] = server.serverId;
    return out;
}

ApiError FailureError(AllocationFailure failure) {
    switch (failure) {
        case AllocationFailure::UnknownBuild:
            return {400, "UnknownBuild", "No match-server build has this id."};
        case AllocationFailure::RegionUnavailable:
            return {400, "RegionUnavailable", "No match server runs in the preferred regions."};
        case AllocationFailure::SessionTaken:
            return {409, "SessionTaken", "Another server serves this session."};
        case AllocationFailure::TooManyServers:
            return {503, "NoServerAvailable", "Every match-server slot is in use."};
        case AllocationFailure::NoFreePort:
            return {503, "NoServerAvailable", "No port of the match-server range is free."};
        case AllocationFailure::StartFailed:
            return {503, "ServerStartFailed", "The match server could not be started."};
        case AllocationFailure::NotReady:
            return {504, "ServerNotReady", "The match server did not report ready in time."};
        case AllocationFailure::None:
            break;
    }
    return {500, "InternalError", "The backend failed; try again later."};
}

void RequestServer(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto caller = Authorize(mp.ctx, req, res, Allow::PlayerOrServer);
    if (!caller)
        return;
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const auto sessionId = ValidTextMember(*body, "sessionId", IsValidSessionId, res);
    if (!sessionId)
        return;
    const auto buildId = ValidTextMember(*body, "buildId", IsValidName, res);
    if (!buildId)
        return;
    std::vector<std::string> regions;
    if (const auto found = body->find("preferredRegions"); found != body->end()) {
        if (!found->is_array() || found->size() > kRegionsMax)
            return InvalidParameter(res, "preferredRegions");
        for (const json& region : *found) {
            if (!region.is_string() || !IsValidName(region.get<std::string>()))
                return InvalidParameter(res, "preferredRegions");
            regions.push_back(region);
        }
    }
    // Asking again for one's own session answers its server; someone else's is refused.
    if (const auto existing = mp.ctx.store.FindServerBySession(*sessionId)) {
        if (caller->server || mp.ctx.store.IsSessionMember(*sessionId, caller->accountId))
            return SendJson(res, ServerJson(*existing, *caller));
        return SendError(res, FailureError(AllocationFailure::SessionTaken));
    }
    if (const AllocationFailure failure = mp.allocator->CheckRequest(*buildId, regions);
        failure != AllocationFailure::None) {
        log::Debug("Match server request refused");
        return SendError(res, FailureError(failure));
    }
    // One account cannot take every slot: it holds a few servers at a time.
    if (!caller->server && mp.ctx.store.CountServersOfMember(caller->accountId) >=
                               mp.ctx.settings.matchServersPerAccount) {
        log::Debug("Match server request refused: the account holds its share");
        return SendError(
            res, {429, "TooManyServers", "This account holds as many match servers as it may."});
    }
    const AllocationResult result = mp.allocator->Allocate(*sessionId, *buildId, regions);
    if (result.failure != AllocationFailure::None) {
        log::Debug("Match server request refused");
        return SendError(res, FailureError(result.failure));
    }
    if (!caller->server)
        mp.ctx.store.AddSessionMember(*sessionId, caller->accountId, mp.ctx.now());
    SendJson(res, ServerJson(result.server, *caller));
}

// The server id is the report's credential: a 256-bit random name that only the started
// process was given, checked together with the port it was started on. "Active" reports
// carry only the figures of the server's match; "Ended" tells that its match is over.
void ReportState(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    const auto body = ReadObject(req, res);
    if (!body)
        return;
    const auto state = TextMember(*body, "state", res);
    if (!state)
        return;
    if (*state != "Initializing" && *state != "StandingBy" && *state != "Active" &&
        *state != "Ended")
        return InvalidParameter(res, "state");
    const auto figures = body->find("figures");
    const auto server = mp.ctx.store.FindServer(req.matches[1]);
    const auto port = body->find("port");
    if (!server || port == body->end() || !port->is_number_integer() || *port != server->port) {
        log::Debug("Agent report refused: unknown server");
        return SendError(res, {404, "ServerNotFound", "No server has this id and port."});
    }
    // What the server counted since its last report; reports without figures stay valid.
    if (figures != body->end() && !mp.ctx.metrics.AddMatchServerFigures(*figures))
        return InvalidParameter(res, "figures");
    if (*state == "StandingBy" && mp.ctx.store.MarkServerReady(server->serverId))
        mp.allocator->OnReadyReported();
    // A server past its match's end no longer counts toward its players' share of servers.
    if (*state == "Ended" && !mp.ctx.store.MarkServerEnded(server->serverId))
        log::Debug("Agent report: the server had no running match to end");
    SendJson(res, {{"state", *state}});
}

// The match server asks when a player announces itself; a member's arrival tells the
// allocator that the session's server is in use.
void SessionMember(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    if (!Authorize(mp.ctx, req, res, Allow::ServerOnly))
        return;
    const std::string sessionId = req.matches[1];
    const std::string accountId = req.matches[2];
    if (!IsValidSessionId(sessionId))
        return InvalidParameter(res, "session id");
    const bool member = mp.ctx.store.IsSessionMember(sessionId, accountId);
    if (member)
        mp.allocator->OnPlayerJoined(sessionId);
    SendJson(res, {{"member", member}});
}

}  // namespace

void AddAllocationRoutes(httplib::Server& server, Multiplayer& mp) {
    server.Post("/v1/multiplayer/servers", Bind(mp, RequestServer));
    server.Post(R"(/v1/agent/servers/([0-9a-f]{64})/state)", Bind(mp, ReportState));
    server.Get(R"(/v1/server/sessions/([^/]+)/members/([0-9A-F]{16}))", Bind(mp, SessionMember));
}

}  // namespace chess::backend
