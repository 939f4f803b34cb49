#include "match/http_server_agent.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/log/log.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

// A stand-in for the allocator's agent: an HTTP endpoint on loopback that records each
// request's first line and body and answers every request with `status`.
class AgentDouble {
  public:
    explicit AgentDouble(int status) : status_(status) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~AgentDouble() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/agent/"; }
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void Serve() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            std::string data;
            char buffer[4096];
            size_t headerEnd = std::string::npos;
            size_t needed = 0;
            while (headerEnd == std::string::npos || data.size() < headerEnd + 4 + needed) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                data.append(buffer, static_cast<size_t>(got));
                headerEnd = data.find("\r\n\r\n");
                const size_t at = data.find("Content-Length: ");
                if (at != std::string::npos)
                    needed = std::stoul(data.substr(at + 16));
            }
            if (headerEnd != std::string::npos) {
                std::lock_guard lock(mutex_);
                requests_.push_back(data.substr(0, data.find("\r\n")) + " " +
                                    data.substr(headerEnd + 4));
            }
            const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                       " X\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope";
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int status_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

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

TEST(HttpServerAgent, ReportsStartingThenReadyWithItsPort) {
    AgentDouble double_(200);
    RealClock clock;
    Scheduler scheduler(clock);
    log::LogCapture logs;
    HttpServerAgent agent(scheduler, double_.Url(), "server-7_a", 40001);
    agent.Start();
    agent.ReadyForPlayers();
    ASSERT_TRUE(RunUntil(scheduler, [&] { return logs.Count("Agent state StandingBy") == 1; }));
    EXPECT_EQ(double_.Requests(),
              (std::vector<std::string>{"POST /agent/servers/server-7_a/state HTTP/1.1 "
                                        R"({"port":40001,"state":"Initializing"})",
                                        "POST /agent/servers/server-7_a/state HTTP/1.1 "
                                        R"({"port":40001,"state":"StandingBy"})"}));
    EXPECT_EQ(logs.Lines()[0], "Agent state Initializing");
}

TEST(HttpServerAgent, AFailedReportIsLoggedAsAnError) {
    AgentDouble double_(503);
    RealClock clock;
    Scheduler scheduler(clock);
    log::LogCapture logs;
    HttpServerAgent agent(scheduler, double_.Url(), "s1", 1);
    agent.ReadyForPlayers();
    ASSERT_TRUE(RunUntil(scheduler, [&] { return !logs.Lines().empty(); }));
    EXPECT_EQ(logs.Lines(), std::vector<std::string>{"Error: 503 nope"});
}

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
        if (sends) {
            EXPECT_TRUE(RunUntil(scheduler, [&] { return logs.Lines().size() > lines; }));
        }
        const std::vector<std::string> all = double_.Requests();
        return {all.begin() + static_cast<long>(before), all.end()};
    }

    AgentDouble double_;
    ManualClock clock;
    Scheduler scheduler{clock};
    log::LogCapture logs;
    MatchFigures figures;
    HttpServerAgent agent{scheduler, double_.Url(), "s2", 7, &figures};
};

TEST(HttpServerAgent, ReportsWhatTheFiguresGrewByAndNothingWhenIdle) {
    FigureRig rig(200);
    ASSERT_TRUE(
        RunUntil(rig.scheduler, [&] { return rig.logs.Count("Agent state Initializing"); }));
    EXPECT_EQ(rig.Period({0, 2, 4, 1}), std::vector{FigureReport(0, 2, 1, 4)});
    EXPECT_EQ(rig.Period({1, 5, 4, 1}), std::vector{FigureReport(1, 3, 0, 0)});
    EXPECT_TRUE(rig.Period({1, 5, 4, 1}, false).empty());
    EXPECT_EQ(rig.Period({1, 5, 5, 1}), std::vector{FigureReport(0, 0, 0, 1)});
}

TEST(HttpServerAgent, FiguresOfARefusedReportGoWithTheNext) {
    FigureRig rig(503);
    ASSERT_TRUE(RunUntil(rig.scheduler, [&] { return rig.logs.Count("Error: 503 nope"); }));
    EXPECT_EQ(rig.Period({0, 2, 0, 0}), std::vector{FigureReport(0, 2, 0, 0)});
    EXPECT_EQ(rig.Period({1, 3, 0, 1}), std::vector{FigureReport(1, 3, 1, 0)});
}

TEST(HttpServerAgent, OnlyPlainServerIdsAndHttpUrlsAreTaken) {
    for (const char* id : {"a", "server-1", "A_b-9", "0123456789012345678901234567890123456789"})
        EXPECT_TRUE(HttpServerAgent::IsValidServerId(id)) << id;
    for (const char* id : {"", "../x", "a/b", "a b", "id?x=1", "ü"})
        EXPECT_FALSE(HttpServerAgent::IsValidServerId(id)) << id;
    EXPECT_FALSE(HttpServerAgent::IsValidServerId(std::string(65, 'a')));
    EXPECT_TRUE(HttpServerAgent::IsValidAgentUrl("http://127.0.0.1:9/a"));
    EXPECT_TRUE(HttpServerAgent::IsValidAgentUrl("https://agent"));
    EXPECT_FALSE(HttpServerAgent::IsValidAgentUrl("file:///etc/passwd"));
}

}  // namespace
}  // namespace chess
