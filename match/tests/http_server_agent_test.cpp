/*
 * Runs the agent against a real HTTP endpoint on loopback and checks the exact requests that
 * arrive and the log lines that the answers cause. The endpoint works in a thread of its own, so a
 * test runs scheduler frames through RunUntil until the expected log line appears, and only then
 * reads the recorded requests. The figure tests go through FigureRig, which steps a manual clock
 * by one reporting period and returns the requests that arrived in it.
 */
#include "match/http_server_agent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "match/tests/http_double.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

// The deadline is real time even where the scheduler runs on a ManualClock, because the answer
// comes over a socket from another thread. `done` is asked before the first frame, so a condition
// that already holds runs no frame.
bool RunUntil(Scheduler& scheduler, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        scheduler.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Start and ReadyForPlayers follow each other without a frame between, so the expected list also
// requires that the two reports arrive in the order of the calls.
TEST(HttpServerAgent, ReportsStartingThenReadyThenTheMatchsEndWithItsPort) {
    HttpDouble double_(200);
    RealClock clock;
    Scheduler scheduler(clock);
    log::LogCapture logs;
    HttpServerAgent agent(scheduler, double_.Url(), "server-7_a", 40001);
    agent.Start();
    agent.ReadyForPlayers();
    ASSERT_TRUE(RunUntil(scheduler, [&] { return logs.Count("Agent state StandingBy") == 1; }));
    agent.MatchEnded();
    ASSERT_TRUE(RunUntil(scheduler, [&] { return logs.Count("Agent state Ended") == 1; }));
    EXPECT_EQ(double_.Requests(),
              (std::vector<std::string>{"POST /agent/servers/server-7_a/state HTTP/1.1 "
                                        R"({"port":40001,"state":"Initializing"})",
                                        "POST /agent/servers/server-7_a/state HTTP/1.1 "
                                        R"({"port":40001,"state":"StandingBy"})",
                                        "POST /agent/servers/server-7_a/state HTTP/1.1 "
                                        R"({"port":40001,"state":"Ended"})"}));
    EXPECT_EQ(logs.Lines()[0], "Agent state Initializing");
}

// Start is not called here, so the refused StandingBy report is the one source of log lines and
// the whole log can be compared. The line joins the endpoint's status and its body, "nope".
TEST(HttpServerAgent, AFailedReportIsLoggedAsAnError) {
    HttpDouble double_(503);
    RealClock clock;
    Scheduler scheduler(clock);
    log::LogCapture logs;
    HttpServerAgent agent(scheduler, double_.Url(), "s1", 1);
    agent.ReadyForPlayers();
    ASSERT_TRUE(RunUntil(scheduler, [&] { return !logs.Lines().empty(); }));
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Error: 503 nope"});
}

// The parameters follow the JSON members, with dropped before refused. MatchFigures is filled the
// other way round in the tests: {0, 2, 4, 1} is expected as FigureReport(0, 2, 1, 4).
std::string FigureReport(int matches, int moves, int dropped, int refused) {
    return "POST /agent/servers/s2/state HTTP/1.1 {\"figures\":{\"matchesPlayed\":" +
           std::to_string(matches) + ",\"movesRelayed\":" + std::to_string(moves) +
           ",\"playersDropped\":" + std::to_string(dropped) +
           ",\"refusedCalls\":" + std::to_string(refused) + R"(},"port":7,"state":"Active"})";
}

// The figures of a match server as its agent reports them, one period of the manual clock at a
// time; each step waits for the report's answer.
struct FigureRig {
    explicit FigureRig(int status) : double_(status) { agent.Start(); }

    // Sets the figures, lets one period pass and answers the reports the agent sent in it,
    // waiting for the answer of the one it should send.
    std::vector<std::string> Period(MatchFigures now, bool sends = true) {
        figures = now;
        const size_t before = double_.Requests().size();
        const size_t lines = logs.Lines().size();
        clock.Advance(HttpServerAgent::kFigureSeconds);
        scheduler.RunFrame();
        // The endpoint records a request before it answers, so once the answer is logged the
        // request is in the list.
        if (sends) {
            EXPECT_TRUE(RunUntil(scheduler, [&] { return logs.Lines().size() > lines; }));
        }
        const std::vector<std::string> all = double_.Requests();
        return {all.begin() + static_cast<long>(before), all.end()};
    }

    // The order of the members matters: the agent's initializer uses the endpoint's port, the
    // scheduler and the address of `figures`, so it comes last and is destroyed first.
    HttpDouble double_;
    ManualClock clock;
    Scheduler scheduler{clock};
    log::LogCapture logs;
    MatchFigures figures;
    HttpServerAgent agent{scheduler, double_.Url(), "s2", 7, &figures};
};

TEST(HttpServerAgent, ReportsWhatTheFiguresGrewByAndNothingWhenIdle) {
    FigureRig rig(200);
    // The Initializing report must be answered first, or its request and log line could be taken
    // for those of the first period.
    ASSERT_TRUE(
        RunUntil(rig.scheduler, [&] { return rig.logs.Count("Agent state Initializing"); }));
    EXPECT_EQ(rig.Period({0, 2, 4, 1}), std::vector{FigureReport(0, 2, 1, 4)});
    // Growth since the last report: {1, 5, 4, 1} less {0, 2, 4, 1} leaves one match and three
    // moves.
    EXPECT_EQ(rig.Period({1, 5, 4, 1}), std::vector{FigureReport(1, 3, 0, 0)});
    EXPECT_TRUE(rig.Period({1, 5, 4, 1}, false).empty());
    EXPECT_EQ(rig.Period({1, 5, 5, 1}), std::vector{FigureReport(0, 0, 0, 1)});
}

TEST(HttpServerAgent, FiguresOfARefusedReportGoWithTheNext) {
    FigureRig rig(503);
    ASSERT_TRUE(RunUntil(rig.scheduler, [&] { return rig.logs.Count("Error: 503 nope"); }));
    EXPECT_EQ(rig.Period({0, 2, 0, 0}), std::vector{FigureReport(0, 2, 0, 0)});
    // Only one move is new since {0, 2, 0, 0}, but the two of the refused report are added again,
    // which makes three.
    EXPECT_EQ(rig.Period({1, 3, 0, 1}), std::vector{FigureReport(1, 3, 1, 0)});
}

TEST(HttpServerAgent, OnlyPlainServerIdsAndHttpUrlsAreTaken) {
    for (const char* id : {"a", "server-1", "A_b-9", "0123456789012345678901234567890123456789"})
        EXPECT_TRUE(HttpServerAgent::IsValidServerId(id)) << id;
    for (const char* id : {"", "../x", "a/b", "a b", "id?x=1", "ü"})
        EXPECT_FALSE(HttpServerAgent::IsValidServerId(id)) << id;
    // Each letter is allowed, so it is the length of 65 that is refused.
    EXPECT_FALSE(HttpServerAgent::IsValidServerId(std::string(65, 'a')));
    EXPECT_TRUE(HttpServerAgent::IsValidAgentUrl("http://127.0.0.1:9/a"));
    EXPECT_TRUE(HttpServerAgent::IsValidAgentUrl("https://agent"));
    EXPECT_FALSE(HttpServerAgent::IsValidAgentUrl("file:///etc/passwd"));
}

}  // namespace
}  // namespace chess
