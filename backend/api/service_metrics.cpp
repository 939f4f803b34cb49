/*
 * Turns answers, sign-ins and match-server reports into labelled counts and latencies. Paths are
 * folded into route labels first, and a report is checked whole before it is added.
 */
#include "backend/api/service_metrics.h"

namespace chess::backend {

namespace {
constexpr int64_t kMaxReportedCount = 1'000'000;
}

std::string RouteLabel(const httplib::Request& req) {
    const auto& matches = req.matches;
    if (matches.empty())
        return "unmatched";
    std::string route;
    size_t at = 0;
    for (size_t i = 1; i < matches.size(); ++i) {
        if (!matches[i].matched)
            continue;
        const auto start = static_cast<size_t>(matches.position(i));
        // Groups come in order of their opening parenthesis, so a nested one starts before the end
        // of its parent. For "/v1/players/ab12/statistics" the group starts at 12 and moves at to
        // 16, giving "/v1/players/{}/statistics".
        if (start < at)
            continue;  // a group inside one already written
        route.append(req.path, at, start - at).append("{}");
        at = start + static_cast<size_t>(matches.length(i));
    }
    return route.append(req.path, at, std::string::npos);
}

void ServiceMetrics::OnAnswer(const httplib::Request& req, const httplib::Response& res,
                              double seconds) {
    const std::string route = RouteLabel(req);
    const std::string code = std::to_string(res.status);
    requests.At(Labels({{"method", req.method}, {"route", route}, {"code", code}})).Add();
    if (res.status >= 500)
        errors.At(Labels({{"route", route}, {"code", code}})).Add();
    latency.At(Labels({{"route", route}})).Observe(seconds);
}

void ServiceMetrics::OnSignIn(bool created) {
    signIns.At(Labels({{"created", created ? "true" : "false"}})).Add();
}

bool ServiceMetrics::AddMatchServerFigures(const nlohmann::json& figures) {
    if (!figures.is_object())
        return false;
    // Counts are collected here and added only after the whole report has passed, so a bad last
    // entry leaves the totals untouched. A figure the report omits adds 0.
    int64_t counts[kMatchServerFigureCount] = {};
    for (const auto& [name, value] : figures.items()) {
        size_t i = 0;
        while (i < kMatchServerFigureCount && name != kMatchServerFigures[i].reportName)
            ++i;
        if (i == kMatchServerFigureCount || !value.is_number_integer())
            return false;
        const int64_t count = value.get<int64_t>();
        // An unsigned value above INT64_MAX has turned negative in the conversion, so the lower
        // bound refuses it.
        if (count < 0 || count > kMaxReportedCount)
            return false;
        counts[i] = count;
    }
    for (size_t i = 0; i < kMatchServerFigureCount; ++i)
        matchServerFigures[i].Add(static_cast<uint64_t>(counts[i]));
    return true;
}

}  // namespace chess::backend
