/*
 * Posts the match server's state changes and the growth of its figures to an agent over HTTP. All
 * reports go through one function that builds the JSON and hands it to the worker; the answer
 * comes back later in a callback. The figures are running totals, so the class remembers how much
 * of them was acknowledged and sends only the difference, with at most one such report awaiting
 * its answer.
 */
#include "match/http_server_agent.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace chess {

namespace {

constexpr long kTimeoutSeconds = 10;

MatchFigures Grown(const MatchFigures& now, const MatchFigures& before) {
    return {now.matchesPlayed - before.matchesPlayed, now.movesRelayed - before.movesRelayed,
            now.refusedCalls - before.refusedCalls, now.playersDropped - before.playersDropped};
}

void AddUp(MatchFigures& total, const MatchFigures& grown) {
    total.matchesPlayed += grown.matchesPlayed;
    total.movesRelayed += grown.movesRelayed;
    total.refusedCalls += grown.refusedCalls;
    total.playersDropped += grown.playersDropped;
}

}  // namespace

HttpServerAgent::HttpServerAgent(Scheduler& scheduler, std::string agentUrl, std::string serverId,
                                 uint16_t port, const MatchFigures* figures)
    : scheduler_(scheduler),
      agentUrl_(std::move(agentUrl)),
      serverId_(std::move(serverId)),
      port_(port),
      figures_(figures),
      worker_(scheduler, kTimeoutSeconds) {
    // Report adds its own slash, so trailing ones are dropped to keep the path free of doubled
    // slashes.
    while (!agentUrl_.empty() && agentUrl_.back() == '/')
        agentUrl_.pop_back();
}

HttpServerAgent::~HttpServerAgent() {
    // The repeating task holds this object's pointer and must not run once it is gone.
    figureReports_.Stop();
}

void HttpServerAgent::Start() {
    Report("Initializing");
    // ReportFigures reads through the figures pointer unchecked, so it is scheduled only when
    // there is one.
    if (figures_)
        figureReports_ = scheduler_.Every(kFigureSeconds, [this] { ReportFigures(); });
}

void HttpServerAgent::ReadyForPlayers() {
    Report("StandingBy");
}

void HttpServerAgent::MatchEnded() {
    Report("Ended");
}

void HttpServerAgent::ReportFigures() {
    // While an answer is pending, reported_ is not yet up to date, and a second report would count
    // the same growth twice.
    if (figuresInFlight_ || *figures_ == reported_)
        return;
    // With 5 matches now and 3 acknowledged, 2 are sent. A 2xx answer raises reported_ to 5; a
    // failure leaves it at 3, so at 6 matches the next report carries 3.
    const MatchFigures grown = Grown(*figures_, reported_);
    figuresInFlight_ = true;
    Report("Active", &grown);
}

void HttpServerAgent::Report(const char* state, const MatchFigures* grown) {
    HttpRequest request;
    request.method = "POST";
    request.url = agentUrl_ + "/servers/" + serverId_ + "/state";
    request.headers = {"Content-Type: application/json"};
    nlohmann::json body = {{"state", state}, {"port", port_}};
    std::optional<MatchFigures> sent;
    if (grown) {
        // Copied because the pointer leads to a local of ReportFigures, which has returned by the
        // time the answer arrives.
        sent = *grown;
        body["figures"] = {{"matchesPlayed", grown->matchesPlayed},
                           {"movesRelayed", grown->movesRelayed},
                           {"refusedCalls", grown->refusedCalls},
                           {"playersDropped", grown->playersDropped}};
    }
    request.body = body.dump();
    const std::string reported = state;
    worker_.Send(std::move(request), [this, reported, sent](const HttpAnswer& answer) {
        const bool taken = answer.status >= 200 && answer.status < 300;
        if (sent) {
            // Cleared on failure too, or no figures would be sent again.
            figuresInFlight_ = false;
            if (taken)
                AddUp(reported_, *sent);
        }
        if (taken) {
            log::Debug("Agent state " + reported);
            return;
        }
        // Status 0 is taken as no HTTP answer, so the transport's error is logged; otherwise at
        // most 200 characters of the body are.
        log::Debug("Error: " + (answer.status == 0 ? answer.transportError
                                                   : std::to_string(answer.status) + " " +
                                                         answer.body.substr(0, 200)));
    });
}

bool HttpServerAgent::IsValidServerId(std::string_view id) {
    if (id.empty() || id.size() > 64)
        return false;
    // Slashes, dots and percent signs are refused, so the id stays one path segment. The cast
    // matters because isalnum is undefined for negative char values.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

bool HttpServerAgent::IsValidAgentUrl(std::string_view url) {
    // The comparison is case-sensitive, so a scheme in capitals is refused.
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace chess
