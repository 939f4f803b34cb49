#pragma once
// The API fixture with the multiplayer settings of the tests: match servers are the stand-in
// script beside this file (it reports ready like chess-match-server; its "silent" name never
// does), a small port range, no warm pool unless a test asks, and quick pairing steps. A server
// gets a minute to report ready: on a loaded machine starting a shell and its HTTP client can
// take seconds, and the wait ends at the report, so the bound only limits a hang.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "backend/api/tests/api_fixture.h"
#include "backend/matchmaking/matcher.h"
#include "backend/store/store.h"
#include "testing/port_block.h"

namespace chess::backend {

inline std::string FakeServerPath(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path() / name).string();
}

class MultiplayerTest : public ApiTest {
  protected:
    void Configure(Settings& settings) override {
        settings.matchServerBuilds = "default=" + FakeServerPath("fake_match_server.sh") +
                                     ",silent=" + FakeServerPath("silent_match_server.sh");
        firstPort_ = ports_.First();
        lastPort_ = firstPort_ + PortCount() - 1;
        settings.matchServerPorts = std::to_string(firstPort_) + "-" + std::to_string(lastPort_);
        settings.matchServerPool = 0;
        settings.matchServerReadySeconds = 60;
        settings.matchmakingIntervalMs = 20;
        ConfigureMore(settings);
    }
    virtual void ConfigureMore(Settings&) {}
    virtual int PortCount() const { return 50; }

    static json Entity(const Player& player) {
        return {{"id", player.entityId}, {"type", "title_player_account"}};
    }

    Answer CreateTicket(const Player& player, int rate, int giveUp = 120,
                        const std::string& region = "EastUs") {
        return Post("/v1/matchmaking/tickets",
                    {{"queueName", "DefaultQueue"},
                     {"giveUpAfterSeconds", giveUp},
                     {"creator",
                      {{"entity", Entity(player)},
                       {"attributes",
                        {{"Latencies", json::array({{{"region", region}, {"latency", 100}}})},
                         {"Rates", rate}}}}}},
                    Auth(player));
    }
    Answer RequestServer(const httplib::Headers& auth, const std::string& session,
                         const std::string& build = "default",
                         json regions = json::array({"EastUs"})) {
        return Post("/v1/multiplayer/servers",
                    {{"sessionId", session}, {"preferredRegions", regions}, {"buildId", build}},
                    auth);
    }
    Answer GetTicket(const Player& player, const std::string& ticketId) {
        return Get("/v1/matchmaking/queues/DefaultQueue/tickets/" + ticketId, Auth(player));
    }

    // Waits until the queue has run `steps` more pairing steps and their pairs are settled, so
    // that a ticket still waiting afterwards was seen and passed over.
    void AwaitPairingSteps(uint64_t steps = 2) {
        Matcher& matcher = service_->GetMatcher();
        ASSERT_TRUE(matcher.AwaitSteps(matcher.StepCount() + steps, std::chrono::seconds(60)))
            << "the queue ran no pairing step";
    }

    // Polls until the ticket leaves "WaitingForMatch" or `tries` polls of 20 ms have passed.
    Answer AwaitTicket(const Player& player, const std::string& ticketId, int tries = 250) {
        Answer answer;
        for (int i = 0; i < tries; ++i) {
            answer = GetTicket(player, ticketId);
            if (answer.body.value("status", "") != "WaitingForMatch")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return answer;
    }

    // How many stand-in processes (scripts and their sleeps) of this test's port range run. A
    // script's child between fork and exec still shows the script's command line: it is no
    // process of its own yet and is not counted.
    int RunningFakeServers() const {
        int count = 0;
        std::set<int> scripts;
        std::vector<int> scriptParents;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::string cmdline = testing::ReadAll(entry.path().string() + "/cmdline");
            std::vector<std::string> args;
            for (size_t start = 0; start < cmdline.size();) {
                const size_t end = cmdline.find('\0', start);
                args.push_back(cmdline.substr(start, end - start));
                start = end == std::string::npos ? cmdline.size() : end + 1;
            }
            int port = 0;
            const bool sleep =
                args.size() >= 2 && args[0] == "sleep" && args[1].starts_with("600.");
            if (sleep) {
                port = std::atoi(args[1].c_str() + 4);
            } else if (args.size() >= 4 && args[1].find("match_server.sh") != std::string::npos &&
                       args[2] == "--port") {
                port = std::atoi(args[3].c_str());
            }
            if (port < firstPort_ || port > lastPort_ || Dying(entry.path()))
                continue;
            if (sleep) {
                ++count;
            } else {
                scripts.insert(std::atoi(entry.path().filename().c_str()));
                scriptParents.push_back(ParentOf(entry.path()));
            }
        }
        for (const int parent : scriptParents) {
            if (!scripts.contains(parent))
                ++count;
        }
        return count;
    }

    // A process that was killed but has not yet left /proc: SIGKILL pending (its own or its
    // group's), or already exiting (PF_EXITING in the flags, the ninth field of its stat).
    static bool Dying(const std::filesystem::path& process) {
        constexpr unsigned long long kKillBit = 1ULL << (SIGKILL - 1);
        constexpr unsigned long kExiting = 0x4;
        std::istringstream status(testing::ReadAll(process / "status"));
        for (std::string line; std::getline(status, line);) {
            if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
                (std::stoull(line.substr(7), nullptr, 16) & kKillBit) != 0)
                return true;
        }
        const std::string stat = testing::ReadAll(process / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            return false;
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        for (int i = 3; i < 9 && fields >> field; ++i) {
        }
        unsigned long flags = 0;
        fields >> flags;
        return (flags & kExiting) != 0;
    }

    // The parent's pid from /proc/PID/stat: the fourth field, after the name in parentheses.
    static int ParentOf(const std::filesystem::path& process) {
        const std::string stat = testing::ReadAll(process / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        int parent = 0;
        fields >> state >> parent;
        return parent;
    }

    testing::PortBlock ports_;
    int firstPort_ = 0;
    int lastPort_ = 0;
};

}  // namespace chess::backend
