// The match server under Agones: it reports healthy, ready and shutting down to a stand-in for
// the SDK sidecar's local HTTP interface, as a unit on a manual clock and as the program.
#include "match/agones_sdk_agent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "match/tests/http_double.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"
#include "testing/process.h"

namespace chess {
namespace {

// The double records a request as method, path, protocol and body in one string, and the tests
// compare it whole.
constexpr const char* kHealth = "POST /health HTTP/1.1 {}";
constexpr const char* kReady = "POST /ready HTTP/1.1 {}";
constexpr const char* kShutdown = "POST /shutdown HTTP/1.1 {}";

// Polls until `done` holds or 20 seconds of real time pass, whatever a ManualClock says. Pass the
// scheduler when the condition depends on work done in its frames; without it nothing but the
// condition itself is run.
bool WaitFor(const std::function<bool()>& done, Scheduler* scheduler = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (scheduler)
            scheduler->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(AgonesSdkAgent, ReportsHealthEveryPeriodReadyAndShutdown) {
    HttpDouble sidecar(200);
    ManualClock clock;
    Scheduler scheduler(clock);
    log::LogCapture logs;
    AgonesSdkAgent agent(scheduler, sidecar.Url("/"));
    agent.Start();
    agent.ReadyForPlayers();
    ASSERT_TRUE(WaitFor([&] { return logs.Count("Agones SDK ready") == 1; }, &scheduler));
    // Health comes first because Start is called before ReadyForPlayers.
    EXPECT_EQ(sidecar.Requests(), (std::vector<std::string>{kHealth, kReady}));
    for (int period = 1; period <= 2; ++period) {
        clock.Advance(AgonesSdkAgent::kHealthSeconds);
        scheduler.RunFrame();
        // Two requests are already recorded, so the first period brings the third and the second
        // the fourth. No frames are run while waiting; the single RunFrame after the clock moved
        // has to be enough to send the report.
        ASSERT_TRUE(WaitFor([&] { return sidecar.Requests().size() == 2u + period; }));
        EXPECT_EQ(sidecar.Requests().back(), kHealth);
    }
    EXPECT_TRUE(agent.Shutdown(20));
    EXPECT_EQ(sidecar.Requests().back(), kShutdown);
    // No health report after the shutdown.
    clock.Advance(AgonesSdkAgent::kHealthSeconds);
    scheduler.RunFrame();
    // Two at the start, two periodic health reports and the shutdown make five; a sixth would be a
    // health report sent after it.
    EXPECT_EQ(sidecar.Requests().size(), 5u);
}

TEST(AgonesSdkAgent, ARefusedCallIsLoggedAsAnError) {
    HttpDouble sidecar(503);
    ManualClock clock;
    Scheduler scheduler(clock);
    log::LogCapture logs;
    AgonesSdkAgent agent(scheduler, sidecar.Url("/"));
    // Start is not called, so no refused health report adds to the error counts below.
    agent.ReadyForPlayers();
    ASSERT_TRUE(WaitFor([&] { return logs.Count("Error: 503 nope") == 1; }, &scheduler));
    EXPECT_FALSE(agent.Shutdown(20));
    // One error from the ready call and one from the shutdown.
    EXPECT_EQ(logs.Count("Error: 503 nope"), 2u);
    EXPECT_EQ(logs.Count("Agones SDK ready"), 0u);
}

// chess-match-server with the sidecar's address in its settings reports there, not to an
// agent, and tells it when it stops.
TEST(AgonesSdkAgent, TheMatchServerReportsToTheSidecarAndShutsDownThere) {
    HttpDouble sidecar(200);
    const auto settings = std::filesystem::temp_directory_path() /
                          ("chess-agones-" + std::to_string(getpid()) + ".conf");
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the server starts and reads them.
    std::ofstream(settings) << "agones-sdk-url = " << sidecar.Url("") << "\n";
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    testing::LineProgram server(
        "chess-match-server",
        {"--port", "0", "--address", "127.0.0.1", "--offline", "--settings", settings.string()});
    ASSERT_TRUE(server.Started());
    const auto seen = [&](const char* request) {
        // One copy of the list is kept, so that begin and end belong to the same container.
        const auto requests = sidecar.Requests();
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    };
    EXPECT_TRUE(WaitFor([&] { return seen(kHealth) && seen(kReady); }));
    server.Signal(SIGTERM);
    // Once the program has exited it can send nothing more, so the last recorded request is final
    // when it is compared below.
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(sidecar.Requests().back(), kShutdown);
    std::filesystem::remove(settings);
}

}  // namespace
}  // namespace chess
