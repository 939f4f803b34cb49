// A hosted match end to end: a chess-backend that starts real chess-match-server processes,
// two chess-bots that sign in, queue and play their game on the allocated server, which checks
// who they are with the backend, stores their results there and reports its match's end.
// Afterwards the store holds, for each player, the new statistics, a readable progress text and
// the game report, and the server is stored as ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "data/progress_text.h"
#include "match/player_admission.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/http_worker.h"
#include "platform/schedule/clock.h"
#include "testing/port_block.h"
#include "testing/process.h"

namespace chess::test {
namespace {

using Program = testing::LineProgram;
// Gives the test a directory of its own for the database and the balance files, and a loop that
// drives a scheduler in real time. The directory is removed after the test body, when the programs
// started there are already gone.
class HostedMatchTest : public ::testing::Test {
  protected:
    HostedMatchTest() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        // If it fails, dir stays empty and the test stops at its first check.
        char pattern[] = "/tmp/chess-hosted-match-XXXXXX";
        if (mkdtemp(pattern))
            dir = pattern;
    }
    ~HostedMatchTest() override {
        // With the error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Callbacks arrive while RunFrame runs, so a request sent without this loop would never show
    // its answer. The short sleep keeps the wait from using a whole core.
    void RunUntil(Scheduler& scheduler, const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            scheduler.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves only this function. The caller continues, so it checks the values
        // it needs once more before using them.
        ASSERT_TRUE(done()) << "no answer from the backend";
    }
    std::string dir;
};

TEST_F(HostedMatchTest, TwoQueuedBotsPlayOnAnAllocatedServerWhichStoresTheirResults) {
    ASSERT_FALSE(dir.empty());
    const std::string bin = std::string(CHESS_BINARY_DIR) + "/bin/";
    const testing::PortBlock ports;
    // Port 0 lets the system pick a free port for the backend, so its address is known only from
    // its output. The match servers get a range of 100 ports from the block reserved above.
    Program backend(
        "chess-backend",
        {"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir + "/db.sqlite", "--balance-dir",
         dir + "/balance", "--match-server-builds", "default=" + bin + "chess-match-server",
         "--match-server-pool", "0", "--match-server-ports",
         std::to_string(ports.First()) + "-" + std::to_string(ports.First() + 99),
         "--keep-alive-seconds", "1"});
    std::string url;
    while (const auto line = backend.NextLine(30)) {
        const std::string marker = "Listening on ";
        if (line->starts_with(marker)) {
            // The address lies between the marker and the next space. Without such a space find
            // returns npos and substr takes the rest of the line.
            url = "http://" +
                  line->substr(marker.size(), line->find(' ', marker.size()) - marker.size());
            break;
        }
    }
    ASSERT_FALSE(url.empty()) << "chess-backend did not start";

    // The bots are started with the url read above, so this may be called only once the backend
    // has announced it.
    auto bot = [&](const std::string& name, int rate) {
        return std::make_unique<Program>(
            "chess-bot", std::vector<std::string>{"--backend", url, "--device", "device-" + name,
                                                  "--name", name, "--queue", "--rate",
                                                  std::to_string(rate), "--max-seconds", "120"});
    };
    // Both bots are started before either one's output is read to the end, because each needs the
    // other in the queue to get a game.
    auto a = bot("HostedA", 1000), b = bot("HostedB", 1040);
    const std::vector<std::string> linesA = a->RestOfOutput(150), linesB = b->RestOfOutput(150);
    ASSERT_EQ(a->Wait(), 0);
    ASSERT_EQ(b->Wait(), 0);
    ASSERT_TRUE(linesA.back().starts_with("result ")) << linesA.back();
    // Each bot prints its own view of the result, so equal last lines show that both saw the same
    // end.
    EXPECT_EQ(linesA.back(), linesB.back());

    // The server's writes answer after the game; they are in the store once the reports are.
    RealClock clock;
    Scheduler scheduler(clock);
    BackendClient server(
        scheduler, {url, backend_defaults::kTitleId, backend_defaults::kDeveloperSecretKey, 15});
    HttpWorker http(scheduler, 15);
    nlohmann::json events;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // A json value without content has size 0, so the loop runs at least once. It asks again until
    // both reports are there or the time is up.
    while (events.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
        bool done = false;
        http.Send({"GET",
                   url + "/v1/server/events?name=GameResult1",
                   {std::string("X-Secret-Key: ") + backend_defaults::kDeveloperSecretKey},
                   ""},
                  [&](const HttpAnswer& answer) {
                      // Any other status leaves events as it was, and the next round simply asks
                      // again.
                      if (answer.status == 200)
                          events = nlohmann::json::parse(answer.body).at("events");
                      done = true;
                  });
        RunUntil(scheduler, [&] { return done; });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(events.size(), 2u);
    // A set, so that two reports for the same account count as one and fail the check on the size.
    std::set<std::string> reported;
    for (const auto& event : events)
        reported.insert(event.at("accountId").get<std::string>());
    ASSERT_EQ(reported.size(), 2u) << "one report for each player";

    // The server told the backend its match's end: it lingers for the end screens, stored as
    // ended, and no longer counts toward the players' share of servers.
    bool ended = false;
    const auto endGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended && std::chrono::steady_clock::now() < endGiveUp) {
        bool done = false;
        http.Send({"GET", url + "/metrics", {}, ""}, [&](const HttpAnswer& answer) {
            // The line break is part of the search text; without it a count of 10 would match as
            // well.
            ended =
                answer.body.find("chess_match_servers{state=\"ended\"} 1\n") != std::string::npos;
            done = true;
        });
        RunUntil(scheduler, [&] { return done; });
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(ended) << "no ended server in the backend's figures";

    // A draw adds neither a win nor a loss, so the counts expected below depend on it.
    const bool draw = linesA.back().starts_with("result Neither");
    int wins = 0;
    for (const std::string& id : reported) {
        // An error sets this so that the wait ends at once instead of running until its time is
        // up.
        bool failed = false;
        std::optional<std::vector<StatisticValue>> stats;
        server.ServerGetPlayerStatistics(
            id, {"Rate", "Wins", "Losses"}, [&](const auto& s) { stats = s; },
            [&](const BackendError& e) {
                ADD_FAILURE() << e.GenerateErrorReport();
                failed = true;
            });
        std::optional<BackendClient::UserDataMap> data;
        server.ServerGetUserData(
            id, {"ProgressData"}, [&](const auto& d) { data = d; },
            [&](const BackendError& e) {
                ADD_FAILURE() << e.GenerateErrorReport();
                failed = true;
            });
        RunUntil(scheduler, [&] { return failed || (stats && data); });
        ASSERT_TRUE(stats && data);
        // The record is rebuilt from exactly what the store returned, so this fails if the match
        // server wrote a progress text that cannot be read back.
        const auto record = RebuildPlayerRecord(
            id, StoredPlayerRecord{*stats, data->at("ProgressData"), std::nullopt, std::nullopt});
        ASSERT_TRUE(record) << data->at("ProgressData");
        // The accounts are new, so a decided game leaves exactly one win or one loss on each. The
        // sum of the wins after the loop then shows that the two did not both win or both lose.
        EXPECT_EQ(record->wins + record->losses, draw ? 0 : 1);
        wins += record->wins;
        EXPECT_GT(record->extraRatingInfo.ratingDeviation, 0);
    }
    EXPECT_EQ(wins, draw ? 0 : 1);
    // The backend serves until it is told to stop, so the signal comes before the calls that wait
    // for the end of its output and of the process.
    backend.Signal(SIGTERM);
    backend.RestOfOutput(30);
    backend.Wait();
}

}  // namespace
}  // namespace chess::test
