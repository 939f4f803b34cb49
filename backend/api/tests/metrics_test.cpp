// GET /metrics on both stores: the text parses back as the Prometheus format, an answered
// request is counted by its route and status with its latency, the scrape answers loopback
// callers and the operator key only, and a match server's agent report reaches the figures.
#include <map>
#include <sstream>

#include "backend/api/tests/multiplayer_fixture.h"
#include "platform/log/log.h"

namespace chess::backend {
namespace {

// The same constant configures the service, signs the scrape and is searched for in the logs, so
// the three cannot drift apart.
constexpr const char* kOperatorKey = "operator-key-for-the-metrics-test";

// A scrape read back: every sample by its name and label text, each family's TYPE, and the
// lines that are neither a sample nor a HELP or TYPE comment.
struct Scrape {
    // The key is the sample's text exactly as printed, so a lookup must give the labels in the
    // order and spacing the service writes.
    std::map<std::string, double> samples;  // `name{labels}` or `name`
    std::map<std::string, std::string> types;
    std::vector<std::string> malformed;

    // A missing sample reads as -1, so a check against 0 fails when the sample is absent instead
    // of passing by accident.
    double Value(const std::string& sample) const {
        const auto found = samples.find(sample);
        return found == samples.end() ? -1 : found->second;
    }
};

// Lines that do not fit are collected rather than ending the parse, so the caller can report them.
// Blank lines and comments other than HELP and TYPE land there too.
Scrape ParseScrape(const std::string& text) {
    Scrape scrape;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("# HELP "))
            continue;
        if (line.starts_with("# TYPE ")) {
            // The prefix "# TYPE " is 7 characters long; the family name and its type follow.
            std::istringstream words(line.substr(7));
            std::string name, type;
            words >> name >> type;
            scrape.types[name] = type;
            continue;
        }
        // The last space separates the value, since label values may contain spaces. A trailing
        // timestamp is therefore not understood.
        const size_t space = line.rfind(' ');
        // In a{route="/x/{}"} 3 the last brace is at 15 and the space at 16, so the line passes;
        // the first closing brace, at 13, would wrongly reject it.
        const size_t brace = line.find('{');
        const bool labelled = brace != std::string::npos;
        // A label value may hold braces: the label set ends at the last one.
        const bool closed = !labelled || line.rfind('}') + 1 == space;
        if (space == std::string::npos || !closed) {
            scrape.malformed.push_back(line);
            continue;
        }
        const std::string value = line.substr(space + 1);
        char* end = nullptr;
        // For "+Inf" strtod is skipped and end stays null, which is why the next condition checks
        // the text before it looks at *end.
        const double number = value == "+Inf" ? HUGE_VAL : std::strtod(value.c_str(), &end);
        // When end equals the start no number was read, and when it does not point at the
        // terminator something trails the number, as in "3x".
        if (value != "+Inf" && (end == value.c_str() || *end != '\0')) {
            scrape.malformed.push_back(line);
            continue;
        }
        // A sample that appears twice keeps its later value, so duplicates go unnoticed here.
        scrape.samples[line.substr(0, space)] = number;
    }
    return scrape;
}

class MetricsTest : public MultiplayerTest {
  protected:
    // The operator key must be in the settings for the case that scrapes with it to be accepted.
    void ConfigureMore(Settings& settings) override { settings.operatorKey = kOperatorKey; }

    // The scrape is plain text, so it goes through the client directly instead of the fixture's
    // Get, whose Answer holds a JSON body. The Result may hold no response, so callers test it
    // before using it.
    httplib::Result RawScrape(const httplib::Headers& headers = {}) {
        return client_->Get("/metrics", headers);
    }
    // This sends no key and so relies on the loopback rule. Each call is itself a request that
    // later scrapes count.
    Scrape Read() {
        const auto result = RawScrape();
        // ASSERT macros return void and cannot be used in a function that returns a Scrape, hence
        // EXPECT and the explicit return below.
        EXPECT_TRUE(result && result->status == 200);
        if (!result)
            return {};
        EXPECT_EQ(result->get_header_value("Content-Type"),
                  "text/plain; version=0.0.4; charset=utf-8");
        const Scrape scrape = ParseScrape(result->body);
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(scrape.malformed.empty()) << scrape.malformed.front();
        return scrape;
    }
};

TEST_P(MetricsTest, TheScrapeParsesBackAndCountsEachRequestByRouteAndStatus) {
    const Player alice = NewDevicePlayer("me-alice");
    const json stat = {{"statistics", json::array({{{"name", "EnterCount"}, {"value", 1}}})}};
    ASSERT_EQ(Post(alice.Path("/statistics"), stat, Auth(alice)).status, 200);
    ASSERT_EQ(Post(alice.Path("/statistics"), stat, Auth(alice)).status, 200);
    EXPECT_EQ(Post(alice.Path("/statistics"), stat).status, 401);
    // A path that matches no route is counted under "unmatched", so made-up paths do not each add
    // a label value.
    EXPECT_EQ(Get("/no/such/route").status, 404);

    const Scrape scrape = Read();
    // The label holds the route's pattern with {} in place of the account id, so all players share
    // one series.
    const std::string route = R"(route="/v1/players/{}/statistics")";
    EXPECT_EQ(
        scrape.Value(R"(chess_http_requests_total{method="POST",)" + route + R"(,code="200"})"), 2);
    EXPECT_EQ(
        scrape.Value(R"(chess_http_requests_total{method="POST",)" + route + R"(,code="401"})"), 1);
    EXPECT_EQ(
        scrape.Value(R"(chess_http_requests_total{method="GET",route="unmatched",code="404"})"), 1);
    EXPECT_EQ(scrape.Value(R"(chess_sign_ins_total{created="true"})"), 1);
    EXPECT_EQ(scrape.Value("chess_store_errors_total"), 0);
    EXPECT_EQ(scrape.Value("chess_store_up"), 1);
    EXPECT_EQ(scrape.Value(R"(chess_matchmaking_tickets{state="waiting"})"), 0);
    // The route's histogram: cumulative buckets that end in the count.
    const std::string histogram = "chess_http_request_duration_seconds";
    EXPECT_EQ(scrape.types.at(histogram), "histogram");
    EXPECT_EQ(scrape.types.at("chess_http_requests_total"), "counter");
    // The histogram is labelled by route alone, so the two accepted requests and the refused one
    // add up to 3.
    EXPECT_EQ(scrape.Value(histogram + "_count{" + route + "}"), 3);
    double previous = 0;
    for (const double bound : Histogram::kBounds) {
        std::ostringstream sample;
        // The stream's default number format has to yield the same le text as the service, for
        // example "1" and not "1.0". A mismatch reads as -1 and fails the comparison with
        // previous.
        sample << histogram << "_bucket{" << route << ",le=\"" << bound << "\"}";
        const double count = scrape.Value(sample.str());
        EXPECT_GE(count, previous) << sample.str();
        previous = count;
    }
    EXPECT_EQ(scrape.Value(histogram + "_bucket{" + route + ",le=\"+Inf\"}"), 3);
    EXPECT_GT(scrape.Value(histogram + "_sum{" + route + "}"), 0);
    // The scrape counts itself from the next one on.
    EXPECT_EQ(
        Read().Value(R"(chess_http_requests_total{method="GET",route="/metrics",code="200"})"), 1);
}

TEST_P(MetricsTest, OnlyLoopbackCallersAndTheOperatorKeyMayScrape) {
    // The capture has to exist before the first request so that it holds every refusal counted at
    // the end.
    log::LogCapture logs;
    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
    };
    // All cases really come from loopback, so a forwarding header is enough to lose that
    // privilege. A wrong or badly formed key loses it as well, even without such a header, while
    // the right key is accepted despite forwarding.
    const std::vector<Case> cases = {
        {"loopback", {}, 200},
        {"forwarded by a proxy", {{"X-Forwarded-For", "203.0.113.9"}}, 403},
        {"forwarded, standard header", {{"Forwarded", "for=203.0.113.9"}}, 403},
        {"forwarded, real address", {{"X-Real-IP", "203.0.113.9"}}, 403},
        {"operator key, forwarded",
         {{"X-Forwarded-For", "203.0.113.9"},
          {"Authorization", std::string("Bearer ") + kOperatorKey}},
         200},
        {"wrong key", {{"Authorization", "Bearer wrong"}}, 403},
        {"key without Bearer", {{"Authorization", kOperatorKey}}, 403},
    };
    for (const Case& c : cases) {
        const auto result = RawScrape(c.headers);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        if (c.status == 403) {
            EXPECT_EQ(json::parse(result->body).value("error", ""), "Forbidden") << c.what;
        }
    }
    // One of the refused requests carried the real key without "Bearer", so the refusal message
    // must not echo the header.
    for (const std::string& line : logs.Lines())
        EXPECT_EQ(line.find(kOperatorKey), std::string::npos) << line;
    // The five are the rows that expect 403: three forwarded and two with a bad key. Adding such a
    // row changes this number.
    EXPECT_EQ(logs.Count("Metrics refused: not loopback and no operator key"), 5u);
}

TEST_P(MetricsTest, AMatchServersReportsReachTheFigures) {
    const Player alice = NewDevicePlayer("me-server");
    const Answer answer = RequestServer(Auth(alice), "metrics-session");
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    // The store is asked for the server id because the agent's path needs it; the reports below
    // carry no other credential.
    const auto server = service_->GetStore().FindServerBySession("metrics-session");
    ASSERT_TRUE(server);
    const std::string path = "/v1/agent/servers/" + server->serverId + "/state";
    const int port = answer.body["ports"][0]["num"];
    const json figures = {
        {"matchesPlayed", 1}, {"movesRelayed", 40}, {"refusedCalls", 2}, {"playersDropped", 1}};
    // The same report is sent twice to show that figures are added up, not taken as running
    // totals: 40 moves become 80.
    for (int report = 0; report < 2; ++report)
        EXPECT_EQ(Post(path, {{"state", "Active"}, {"port", port}, {"figures", figures}}).status,
                  200);
    // A report of the old form still counts; figures of another form are refused whole.
    EXPECT_EQ(Post(path, {{"state", "StandingBy"}, {"port", port}}).status, 200);
    // The second entry pairs a valid count with an unknown field. If the valid part were kept, the
    // moves below would come to 81 instead of 80.
    for (const json& bad :
         {json{{"movesRelayed", -1}}, json{{"movesRelayed", 1}, {"secret", 1}},
          json{{"movesRelayed", "1"}}, json::array({1}), json{{"movesRelayed", 1'000'001}}}) {
        const Answer refused = Post(path, {{"state", "Active"}, {"port", port}, {"figures", bad}});
        EXPECT_EQ(refused.status, 400) << bad.dump();
        EXPECT_EQ(refused.error(), "InvalidParameter") << bad.dump();
    }
    // Another server's id proves nothing.
    EXPECT_EQ(Post("/v1/agent/servers/" + std::string(64, 'b') + "/state",
                   {{"state", "Active"}, {"port", port}, {"figures", figures}})
                  .status,
              404);

    const Scrape scrape = Read();
    EXPECT_EQ(scrape.Value("chess_match_server_matches_played_total"), 2);
    EXPECT_EQ(scrape.Value("chess_match_server_moves_relayed_total"), 80);
    EXPECT_EQ(scrape.Value("chess_match_server_refused_calls_total"), 4);
    EXPECT_EQ(scrape.Value("chess_match_server_players_dropped_total"), 2);
    // The last accepted report said "StandingBy", yet the server counts as running and no longer
    // as starting.
    EXPECT_EQ(scrape.Value(R"(chess_match_servers{state="running"})"), 1);
    EXPECT_EQ(scrape.Value(R"(chess_match_servers{state="starting"})"), 0);
    // The single server request above gives one allocation time, and the later reports add none.
    EXPECT_EQ(scrape.Value("chess_match_server_allocation_seconds_count"), 1);
    EXPECT_EQ(scrape.Value("chess_match_servers_ended_total"), 0);
}

// This instantiates the suite; the key set in ConfigureMore applies to its tests alone.
CHESS_API_STORES(MetricsTest);

}  // namespace
}  // namespace chess::backend
