/*
 * Turns the settings of one backend process into its running multiplayer parts and gives the
 * routes their shared helpers. The constructor checks the chosen allocator's settings, builds that
 * allocator and hands it to the matcher and the housekeeping, which share it. Start follows once
 * the port is bound, because match servers are told this backend's address; the destructor takes
 * the allocator down last. Requests enter through Bind, and those acting for a player's entity
 * pass AuthorizeEntity, which compares the claimed id with the stored account.
 */
#include "backend/api/multiplayer.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "backend/allocator/agones_allocator.h"
#include "backend/api/balance_tables.h"

namespace chess::backend {

namespace {

// chess-match-server beside the running program (both are built into one folder).
std::string DefaultMatchServer() {
    // The link names the running executable on Linux. If it cannot be read, the bare program name
    // is used without a folder.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "chess-match-server";
    return (self.parent_path() / "chess-match-server").string();
}

AllocatorSettings ToAllocatorSettings(const Settings& s) {
    AllocatorSettings out;
    // An empty setting becomes a single build named "default", for example
    // default=/srv/bin/chess-match-server when this program runs from /srv/bin.
    const std::string builds =
        s.matchServerBuilds.empty() ? "default=" + DefaultMatchServer() : s.matchServerBuilds;
    if (!ParseBuilds(builds, out.builds))
        throw std::runtime_error("match-server-builds: expected BUILD=PROGRAM,...");
    if (!ParsePortRange(s.matchServerPorts, out.firstPort, out.lastPort))
        throw std::runtime_error("match-server-ports: expected FIRST-LAST within 1024-65535");
    out.address = s.matchServerAddress;
    out.region = s.matchServerRegion;
    out.maxServers = s.matchServerMax;
    out.readySeconds = s.matchServerReadySeconds;
    out.poolSize = s.matchServerPool;
    // The pool holds the build the matcher asks for: ToMatcherSettings takes its buildId from the
    // same setting.
    out.poolBuild = s.matchmakingBuild;
    out.unjoinedSeconds = s.matchServerUnjoinedSeconds;
    return out;
}

AgonesSettings ToAgonesSettings(const Settings& s) {
    AgonesSettings out;
    if (!s.agonesAllocatorUrl.starts_with("https://") &&
        !s.agonesAllocatorUrl.starts_with("http://"))
        throw std::runtime_error("agones-allocator-url: expected https://HOST:PORT");
    // Fleets have no default, unlike the local builds, so an empty list is an error.
    if (!ParseBuilds(s.agonesFleets, out.fleets) || out.fleets.empty())
        throw std::runtime_error("agones-fleets: expected BUILD=FLEET,...");
    out.allocatorUrl = s.agonesAllocatorUrl;
    out.gameServerNamespace = s.agonesNamespace;
    out.portName = s.agonesPortName;
    out.region = s.matchServerRegion;
    out.clientCert = s.agonesClientCert;
    out.clientKey = s.agonesClientKey;
    out.caCert = s.agonesCaCert;
    out.timeoutSeconds = s.matchServerReadySeconds;
    return out;
}

std::unique_ptr<MatchServerAllocator> MakeAllocator(ApiContext& ctx) {
    const Settings& s = ctx.settings;
    if (s.allocator == "local")
        return std::make_unique<Allocator>(ToAllocatorSettings(s), ctx.store, ctx.now);
    if (s.allocator == "agones")
        return std::make_unique<AgonesAllocator>(ToAgonesSettings(s), ctx.store, ctx.now);
    throw std::runtime_error("allocator: expected local or agones");
}

MatcherSettings ToMatcherSettings(const Settings& s) {
    MatcherSettings out;
    out.queueName = s.matchmakingQueue;
    out.buildId = s.matchmakingBuild;
    // Filled by position, so the order has to follow the fields of the pairing settings.
    out.pairing = {s.matchRateBand, s.matchRateBandGrowth, s.matchRateBandMax, s.matchMaxLatency};
    out.intervalMs = s.matchmakingIntervalMs;
    // Derived so that it stays above the ready time whatever that is set to: 20 gives 50.
    out.staleSeconds = s.matchServerReadySeconds + 30;
    out.allocationThreads = s.matchmakingThreads;
    return out;
}

// This backend as its own match servers reach it.
std::string LocalUrl(const Settings& s, int boundPort) {
    // Cutting at the last colon keeps an IPv6 host whole: "[::]:8080" gives "[::]". A wildcard
    // address is no target to connect to, so it becomes loopback, and the port is the one really
    // bound, not the one in the setting.
    std::string host = s.listen.substr(0, s.listen.rfind(':'));
    if (host.empty() || host == "0.0.0.0" || host == "[::]")
        host = "127.0.0.1";
    return "http://" + host + ":" + std::to_string(boundPort);
}

}  // namespace

// Members are initialized in the order the struct declares them, so allocator has to stay declared
// before matcher and housekeeping, which dereference it here.
Multiplayer::Multiplayer(ApiContext& context)
    : ctx(context),
      allocator(MakeAllocator(context)),
      matcher(std::make_unique<Matcher>(ToMatcherSettings(context.settings), context.store,
                                        *allocator, context.now)),
      housekeeping(std::make_unique<Housekeeping>(context, *allocator)) {
    SeedBalanceTables(context.settings.balanceDir);
}

Multiplayer::~Multiplayer() {
    // The matcher and the housekeeping use the allocator: they stop first.
    housekeeping.reset();
    matcher.reset();
    allocator.reset();
}

void Multiplayer::Start(int boundPort) {
    const Settings& s = ctx.settings;
    const std::string local = LocalUrl(s, boundPort);
    // A set agentUrl replaces the whole address, path included, while CHESS_MATCH_BACKEND_URL
    // stays the local one. The allocator starts first because the other two use it.
    allocator->Start(s.agentUrl.empty() ? local + "/v1/agent" : s.agentUrl,
                     {"CHESS_MATCH_BACKEND_URL=" + local, "CHESS_MATCH_TITLE_ID=" + s.titleId,
                      "CHESS_MATCH_SECRET_KEY=" + s.secretKey});
    matcher->Start();
    housekeeping->Start();
}

// Sends the answer itself whenever it returns nullopt, so callers only return. The developer
// secret key is not enough here: a signed-in player is needed.
std::optional<EntityCaller> AuthorizeEntity(ApiContext& ctx, const httplib::Request& req,
                                            httplib::Response& res, const json& entity) {
    const auto caller = Authorize(ctx, req, res, Allow::PlayerOnly);
    if (!caller)
        return std::nullopt;
    if (!entity.is_object() || !entity.contains("id") || !entity["id"].is_string() ||
        entity.value("type", "") != kEntityType) {
        InvalidParameter(res, "entity");
        return std::nullopt;
    }
    // The entity id is compared with the stored account, and an account that no longer exists gets
    // the same 403.
    const auto account = ctx.store.FindAccount(caller->accountId);
    if (!account || account->entityId != entity["id"].get<std::string>()) {
        SendError(res, {403, "Forbidden", "A player may only act for its own entity."});
        return std::nullopt;
    }
    return EntityCaller{account->accountId, account->entityId};
}

json EntityJson(const std::string& entityId) {
    return {{"id", entityId}, {"type", kEntityType}};
}

// The result points into body, so body has to outlive it. The entity's own type is not checked
// here; AuthorizeEntity does that.
const json* EntityOf(const json& body, const char* member) {
    const auto found = body.find(member);
    if (found == body.end() || !found->is_object())
        return nullptr;
    const auto entity = found->find("entity");
    return entity == found->end() ? nullptr : &*entity;
}

httplib::Server::Handler Bind(Multiplayer& mp, MultiplayerHandler handler) {
    // mp is held by reference, so it has to live as long as the server can call the handler.
    return [&mp, handler](const httplib::Request& req, httplib::Response& res) {
        handler(mp, req, res);
    };
}

}  // namespace chess::backend
