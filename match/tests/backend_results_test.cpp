// The results of a match in a real chess-backend's store: the progress text, the statistics and
// the game report of both players, written under the developer secret key; and a hosted
// server's refusal of an account that is not in the match's session.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/progress_text.h"
#include "match/backend_match_store.h"
#include "match/player_admission.h"
#include "match/tests/match_fakes.h"
#include "platform/backend/http_worker.h"
#include "platform/backend/tests/backend_process.h"
#include "platform/log/log.h"

namespace chess::test {
namespace {

// Gives each test its own backend process and two clients of it: `player` signs in without the
// secret key, `server` carries the key and is what the store writes through. Members are built in
// declaration order, so `backend` must stay first, as the clients need its address, and
// `scheduler` must come after `clock` and before the clients.
class BackendResultsTest : public ::testing::Test {
  protected:
    BackendResultsTest()
        : scheduler(clock),
          player(scheduler, {backend.Url(), backend_defaults::kTitleId, {}, 15}),
          server(scheduler, {backend.Url(), backend_defaults::kTitleId,
                             backend_defaults::kDeveloperSecretKey, 15}),
          store(scheduler, server) {}

    // Runs the frames in which the backend's answers are delivered, for at most 30 seconds of real
    // time. It returns void because the ASSERT macros need that.
    void RunUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            scheduler.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "no answer from the backend";
    }
    // Signs in with a device id, creating the account, and waits for its id. An error is reported
    // at once but leaves `id` empty, so the wait then runs to its limit and fails too.
    std::string NewAccount(const std::string& device) {
        std::string id;
        player.LoginWithDeviceId(
            device, true, [&](const SignInResult& r) { id = r.accountId; },
            [&](const BackendError& e) { ADD_FAILURE() << e.GenerateErrorReport(); });
        RunUntil([&] { return !id.empty(); });
        return id;
    }

    // Short keep-alive: the backend's stop waits for its idle connections.
    test::BackendProcess backend{{"--keep-alive-seconds", "1"}};
    RealClock clock;
    Scheduler scheduler;
    BackendClient player;
    BackendClient server;
    BackendMatchStore store;
};

TEST_F(BackendResultsTest, BothPlayersResultsAreInTheStoreAfterTheGame) {
    const std::string white = NewAccount("results-device-1");
    const std::string black = NewAccount("results-device-2");
    // The game gets a manual clock that the test does not advance, while the store works on the
    // fixture's scheduler, which RunUntil drives.
    ManualClock matchClock;
    Scheduler matchScheduler(matchClock);
    FakeHost host;
    GameManager manager(TestGameData(), matchScheduler, host, &store, 10, 60);
    // The account id is set before the manager is told of the player, so the game has the real
    // account from the start.
    host.AddPlayer(1, 40).gameEndPlayerInfo.backendID = white;
    manager.OnNewPlayerConnected();
    host.AddPlayer(2, 41).gameEndPlayerInfo.backendID = black;
    manager.OnNewPlayerConnected();
    log::LogCapture logs;
    // Black is the side that resigns here, so the checks below expect the win in White's record.
    // The 12 comes back as whitePositionValue in the game report.
    manager.GameEndOnServer(GameColor::Black, GameEndReason::Resign, 12);
    // Only the two GameEnd lines are waited for; the counts below are checked without further
    // waiting, so the other writes must have been logged by then.
    RunUntil([&] { return logs.Count("Event GameEnd sent") == 2; });
    EXPECT_EQ(logs.Count("UserData updated"), 2u);
    EXPECT_EQ(logs.Count("PlayerStatistics updated"), 2u);

    std::optional<StoredPlayerRecord> stored;
    store.GetStoredPlayerRecord(
        white, [&](const StoredPlayerRecord& r) { stored = r; },
        [](const BackendError& e) { ADD_FAILURE() << e.GenerateErrorReport(); });
    RunUntil([&] { return stored.has_value(); });
    // No new-player record is passed, so a missing progress text would give nothing here instead
    // of being covered by defaults.
    const auto rebuilt = RebuildPlayerRecord(white, *stored);
    ASSERT_TRUE(rebuilt);
    const GameEndPlayerInfo& sent = host.endRecords.at(0).first;
    EXPECT_EQ(rebuilt->rate, sent.rate);
    EXPECT_GT(rebuilt->rate, 1500);
    EXPECT_EQ(rebuilt->wins, 1);
    EXPECT_EQ(rebuilt->losses, 0);
    EXPECT_EQ(rebuilt->battlePassPoints, 5);
    // Exact equality of decimals is right here, since the progress text writes them in the
    // shortest form that reads back to the same value.
    EXPECT_EQ(rebuilt->extraRatingInfo, sent.extraRatingInfo) << "decimals keep every bit";
    EXPECT_EQ(rebuilt->multiplier, sent.multiplier);

    // The game reports, one per player, with the server's key.
    HttpWorker http(scheduler, 15);
    HttpAnswer answer;
    bool done = false;
    http.Send({"GET",
               backend.Url() + "/v1/server/events?name=GameResult1",
               {std::string("X-Secret-Key: ") + backend_defaults::kDeveloperSecretKey},
               ""},
              [&](const HttpAnswer& a) {
                  answer = a;
                  done = true;
              });
    RunUntil([&] { return done; });
    // Stops before the parse below, which would throw on an error answer that is not JSON.
    ASSERT_EQ(answer.status, 200) << answer.body;
    const auto events = nlohmann::json::parse(answer.body).at("events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("accountId"), white);
    EXPECT_EQ(events[1].at("accountId"), black);
    // The body may come as a JSON string or as an object. A string must be taken with get, because
    // dump would escape its quotes and the searches below would miss; dump of an object is
    // compact, with no space after the colon, as they expect.
    const std::string body = events[0].at("body").is_string()
                                 ? events[0].at("body").get<std::string>()
                                 : events[0].at("body").dump();
    EXPECT_NE(body.find("\"whitePositionValue\":12"), std::string::npos) << body;
    EXPECT_NE(body.find("\"playerColor\":2"), std::string::npos) << body;
}

TEST_F(BackendResultsTest, AHostedServerRefusesAnAccountOutsideTheSession) {
    // The account is a real one and only the session is made up, so the refusal rests on
    // membership and not on an unknown account.
    MatchPlayer claimed;
    claimed.connection = 3;
    claimed.sessionID = "session-nobody-joined";
    claimed.gameEndPlayerInfo.backendID = NewAccount("results-device-3");
    PlayerAdmission admission(&store);
    log::LogCapture logs;
    // The outer optional tells whether the callback has run, the inner one whether the player was
    // admitted. With a single one, a refusal would look like no answer yet.
    std::optional<std::optional<MatchPlayer>> result;
    admission.Admit(claimed, [&](std::optional<MatchPlayer> p) { result = std::move(p); });
    RunUntil([&] { return result.has_value(); });
    // Tests the inner optional: empty means refused.
    EXPECT_FALSE(*result);
    EXPECT_TRUE(logs.Contains("Refused the player of connection 3: account " +
                              *claimed.gameEndPlayerInfo.backendID +
                              " is not a member of session session-nobody-joined"));
}

}  // namespace
}  // namespace chess::test
