#pragma once
// The figures of one backend process that GET /metrics shows besides those it reads from the
// store and the allocator at scrape time: every answer by route and status with its latency,
// sign-ins, store failures, and what the match servers report through the agent route.

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "backend/metrics/metrics.h"

namespace chess::backend {

// A match server's figure as its agent report carries it ("figures": {NAME: COUNT}) and as
// the scrape names it.
struct MatchServerFigure {
    const char* reportName;
    const char* metricName;
    const char* help;
};
inline constexpr MatchServerFigure kMatchServerFigures[] = {
    {"matchesPlayed", "chess_match_server_matches_played_total",
     "Matches the match servers played to their end."},
    {"movesRelayed", "chess_match_server_moves_relayed_total",
     "Moves the match servers relayed to the players."},
    {"refusedCalls", "chess_match_server_refused_calls_total",
     "Remote calls the match servers refused."},
    {"playersDropped", "chess_match_server_players_dropped_total",
     "Players whose connection the match servers lost or dropped."},
};
inline constexpr size_t kMatchServerFigureCount = std::size(kMatchServerFigures);

struct ServiceMetrics {
    Family<Counter> requests;   // method, route, code
    Family<Counter> errors;     // route, code: the answers with a 5xx status
    Family<Histogram> latency;  // route
    Family<Counter> signIns;    // created: whether the sign-in made the account
    Counter storeErrors;
    Counter matchServerFigures[kMatchServerFigureCount];

    // One answered request and the seconds from its head's arrival to its answer, counted
    // before the answer is sent.
    void OnAnswer(const httplib::Request& req, const httplib::Response& res, double seconds);
    void OnSignIn(bool created);
    // Adds an agent report's "figures" object; false (nothing added) when it is not an object
    // of known names with counts from 0 to 1,000,000.
    bool AddMatchServerFigures(const nlohmann::json& figures);
};

// The route an answered request took: its path with every path parameter written "{}"
// ("/v1/players/{}/statistics"), so the label stays one per route; "unmatched" when no route
// took it.
std::string RouteLabel(const httplib::Request& req);

}  // namespace chess::backend
