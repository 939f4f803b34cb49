// GET /metrics: the operator's scrape in the Prometheus text format. It answers callers on
// this machine, and others that bring the operator key ("Authorization: Bearer KEY"); a
// request that a proxy forwarded is not taken for a loopback one.
#include "backend/accounts/crypto.h"
#include "backend/api/multiplayer.h"
#include "backend/store/database.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

// The stored server states as the scrape names them.
constexpr std::pair<const char*, const char*> kServerStates[] = {
    {"starting", "starting"}, {"standby", "ready"}, {"active", "running"}, {"ended", "ended"}};
// These are the keys looked up in the store's counts. A new ticket state has to be added here too,
// or its tickets are left out of the scrape.
constexpr const char* kTicketStates[] = {"waiting", "pairing", "matched", "canceled"};

bool IsLoopbackAddress(const std::string& address) {
    return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

bool MayScrape(const ApiContext& ctx, const httplib::Request& req) {
    const std::string& key = ctx.settings.operatorKey;
    // An Authorization header decides alone: a wrong key is refused even from loopback. With no
    // operator key set every such request is refused, since otherwise "Bearer " with nothing after
    // it would match.
    if (req.has_header("Authorization"))
        return !key.empty() && SecretEquals(req.get_header_value("Authorization"), "Bearer " + key);
    // A proxy on this machine connects from loopback itself, so the address alone would admit the
    // outside callers it forwards.
    const bool forwarded = req.has_header("X-Forwarded-For") || req.has_header("Forwarded") ||
                           req.has_header("X-Real-IP");
    return IsLoopbackAddress(req.remote_addr) && !forwarded;
}

// The store's share: tickets and match servers by state, across every backend process.
void WriteStoreFigures(Multiplayer& mp, MetricsText& text) {
    std::map<std::string, int64_t> tickets;
    std::map<std::string, int64_t> servers;
    bool up = true;
    // Both counts are read before any figure is written, so a failure in the second also drops the
    // first. Only SqlError is handled here; other exceptions leave the scrape.
    try {
        tickets = mp.ctx.store.CountTicketsByState();
        servers = mp.ctx.store.CountServersByState();
    } catch (const SqlError&) {
        mp.ctx.metrics.storeErrors.Add();
        log::Debug("Metrics: the store could not be read");
        up = false;
    }
    text.Gauge("chess_store_up", "1 when the store answered this scrape, 0 when it failed.",
               up ? 1 : 0);
    // The gauges are left out when the store failed, as zeros would read like an empty queue.
    if (!up)
        return;
    std::map<std::string, double> ticketGauges;
    // operator[] on the map yields 0 for a state without tickets, so each listed state appears in
    // every successful scrape.
    for (const char* state : kTicketStates)
        ticketGauges[Labels({{"state", state}})] = static_cast<double>(tickets[state]);
    text.Gauges("chess_matchmaking_tickets", "Matchmaking tickets in the store by state.",
                ticketGauges);
    std::map<std::string, double> serverGauges;
    // The count is looked up by the stored name and labelled with the shown one: the "standby"
    // count appears as "ready".
    for (const auto& [stored, shown] : kServerStates)
        serverGauges[Labels({{"state", shown}})] = static_cast<double>(servers[stored]);
    text.Gauges("chess_match_servers",
                "Match servers in the store: starting, ready without a match, running one, "
                "past its match's end.",
                serverGauges);
}

void Scrape(Multiplayer& mp, const httplib::Request& req, httplib::Response& res) {
    if (!MayScrape(mp.ctx, req)) {
        log::Debug("Metrics refused: not loopback and no operator key");
        return SendError(
            res, {403, "Forbidden", "Metrics answer this machine or the operator key only."});
    }
    const ServiceMetrics& metrics = mp.ctx.metrics;
    MetricsText text;
    text.Counters("chess_http_requests_total", "Answered HTTP requests by route and status.",
                  metrics.requests);
    text.Counters("chess_http_errors_total", "Answers with a 5xx status by route and status.",
                  metrics.errors);
    text.Histograms("chess_http_request_duration_seconds",
                    "Time from a request's arrival to its answer, by route.", metrics.latency);
    text.Counters("chess_sign_ins_total", "Sessions opened by sign-in; created: a new account.",
                  metrics.signIns);
    // Written before WriteStoreFigures runs, so a store failure during this scrape shows at once
    // in chess_store_up but in this counter only from the next scrape.
    text.Counter("chess_store_errors_total", "Store operations that failed.",
                 metrics.storeErrors.Value());
    WriteStoreFigures(mp, text);
    const AllocatorFigures& allocator = mp.allocator->Figures();
    text.Counter("chess_match_servers_ended_total",
                 "Match servers of this backend that exited or were stopped.",
                 allocator.serversEnded.Value());
    text.Histogram("chess_match_server_allocation_seconds",
                   "Time to give a session a ready match server, whatever the outcome.",
                   allocator.allocationSeconds);
    // Name, help text and value are joined by index alone, so both arrays have to keep the same
    // order.
    for (size_t i = 0; i < kMatchServerFigureCount; ++i) {
        text.Counter(kMatchServerFigures[i].metricName, kMatchServerFigures[i].help,
                     metrics.matchServerFigures[i].Value());
    }
    // The version in the content type is that of the Prometheus text format, not of this service.
    res.set_content(text.Text(), "text/plain; version=0.0.4; charset=utf-8");
}

}  // namespace

void AddMetricsRoutes(httplib::Server& server, Multiplayer& mp) {
    server.Get("/metrics", Bind(mp, Scrape));
}

}  // namespace chess::backend
