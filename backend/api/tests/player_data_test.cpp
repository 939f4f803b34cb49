// User data, statistics and events through the HTTP API: a player's own, the server's with the
// developer secret key, and the refusals between them.
#include "backend/api/tests/api_fixture.h"

namespace chess::backend {
namespace {

using PlayerDataTest = ApiTest;

// Joins the prefix and the index, so Key("x", 31) gives "x31". Within one prefix, different
// indexes give different keys, and the counting checks below rely on that.
std::string Key(const char* prefix, int i) {
    std::string key(prefix);
    key += std::to_string(i);
    return key;
}

// Builds the body the statistics route takes: {{"Wins", 5}} becomes
// {"statistics":[{"name":"Wins","value":5}]}. The values are int64_t so that a test can also send
// a number beyond 32 bits.
json Stats(std::initializer_list<std::pair<const char*, int64_t>> list) {
    // Starts as an array and not as a null value, so an empty list would still be sent as [].
    json out = json::array();
    for (const auto& [name, value] : list)
        out.push_back({{"name", name}, {"value", value}});
    return {{"statistics", out}};
}

// Follows one account's key count through the whole test: 5 after the first save, still 5 after an
// overwrite and six refusals, then 35 after the one batch that fits.
TEST_P(PlayerDataTest, UserDataKeepsTheLastTextOfEachKey) {
    const Player player = NewDevicePlayer("device-u");
    const json five = {{"data",
                        {{"ProgressData", R"({"battlePassPoints":12})"},
                         {"MainData", R"({"tutorialStage":4})"},
                         {"PiecesInStock", R"({"PieceTypeAmount":{"King":1}})"},
                         {"PiecesInSquad", R"({"PieceTypeAmount":{}})"},
                         {"BattlePassGainsIsGotten", R"({"battlePassGainsIsGotten":{}})"}}}};
    ASSERT_EQ(Post(player.Path("/data"), five, Auth(player)).status, 200);
    // A save merges into what is stored. Sending MainData alone replaces that text and leaves the
    // other four keys, which the size of 5 and the unchanged ProgressData show.
    ASSERT_EQ(Post(player.Path("/data"), {{"data", {{"MainData", "{}"}}}}, Auth(player)).status,
              200);
    const Answer all = Get(player.Path("/data"), Auth(player));
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(all.body["data"].size(), 5u);
    EXPECT_EQ(all.body["data"]["MainData"], "{}");
    EXPECT_EQ(all.body["data"]["ProgressData"], R"({"battlePassPoints":12})");
    // The keys parameter is a comma-separated filter: two of the five stored keys come back.
    const Answer some = Get(player.Path("/data?keys=MainData,PiecesInSquad"), Auth(player));
    EXPECT_EQ(some.body["data"].size(), 2u);

    struct Refusal {
        json body;
        std::string error;
    };
    // Keys k0 to k32, each well formed with a short text, so their number is the one thing to
    // refuse. The batches of 30 further down stay under this limit for a single request.
    json tooMany = json::object();
    for (int i = 0; i < 33; ++i)
        tooMany[Key("k", i)] = "v";
    // Every body here is a valid JSON object, so the answer is InvalidParameter and not
    // InvalidJson. The cases are a value that is no text, a key with a space and "!", a text of
    // 65537 characters, too many keys, no keys, and no "data" at all.
    for (const Refusal& c : std::vector<Refusal>{
             {{{"data", {{"MainData", 5}}}}, "InvalidParameter"},
             {{{"data", {{"bad key!", "x"}}}}, "InvalidParameter"},
             {{{"data", {{"MainData", std::string(64 * 1024 + 1, 'x')}}}}, "InvalidParameter"},
             {{{"data", tooMany}}, "InvalidParameter"},
             {{{"data", json::object()}}, "InvalidParameter"},
             {{{"other", 1}}, "InvalidParameter"}}) {
        // The failure message is cut to 80 characters because one of the bodies holds more than 64
        // KB.
        EXPECT_EQ(Post(player.Path("/data"), c.body, Auth(player)).error(), c.error)
            << c.body.dump().substr(0, 80);
    }
    // 64 keys in all at most: the 60 more that would pass it are refused together.
    for (int batch = 0; batch < 2; ++batch) {
        // Batch 0 sends x0 to x29 and makes 5 + 30 = 35 keys. Batch 1 sends x30 to x59, all new,
        // and would make 65, one past the limit.
        json entries = json::object();
        for (int i = 0; i < 30; ++i)
            entries[Key("x", batch * 30 + i)] = "v";
        const Answer answer = Post(player.Path("/data"), {{"data", entries}}, Auth(player));
        EXPECT_EQ(answer.status, batch == 0 ? 200 : 400);
        if (batch == 1) {
            EXPECT_EQ(answer.error(), "TooManyKeys");
        }
    }
    // Still 35: the refused batch was not stored in part, although 29 of its keys would have
    // fitted under 64.
    EXPECT_EQ(Get(player.Path("/data"), Auth(player)).body["data"].size(), 35u);
}

// Each request uses the session of a on a path of b. The bodies are well formed, so the refusal
// comes from the ownership check and not from the content. A new route under a player's path
// belongs in this list.
TEST_P(PlayerDataTest, APlayerReachesOnlyItsOwnData) {
    const Player a = NewDevicePlayer("device-a");
    const Player b = NewDevicePlayer("device-b");
    EXPECT_EQ(Get(b.Path("/data"), Auth(a)).error(), "Forbidden");
    EXPECT_EQ(Post(b.Path("/data"), {{"data", {{"MainData", "{}"}}}}, Auth(a)).status, 403);
    EXPECT_EQ(Get(b.Path("/statistics"), Auth(a)).status, 403);
    EXPECT_EQ(Post(b.Path("/statistics"), Stats({{"EnterCount", 1}}), Auth(a)).status, 403);
    EXPECT_EQ(Post(b.Path("/events"), {{"name", "PieceChanged"}, {"body", json::object()}}, Auth(a))
                  .status,
              403);
    EXPECT_EQ(Get(b.Path("/friends/leaderboard?statistic=Rate"), Auth(a)).status, 403);
}

// The order of the steps matters: a player may set Rate, Wins and Losses while they are unset and
// within a new player's range. Once they exist, changing them takes the secret key.
TEST_P(PlayerDataTest, RateWinsAndLossesBelongToTheServerAfterTheNewPlayerSave) {
    const Player player = NewDevicePlayer("device-st");
    // Refused before anything is set: values a new player cannot have.
    EXPECT_EQ(Post(player.Path("/statistics"), Stats({{"Wins", 5}}), Auth(player)).error(),
              "StatisticServerOwned");
    EXPECT_EQ(Post(player.Path("/statistics"), Stats({{"Rate", 99999}}), Auth(player)).error(),
              "StatisticServerOwned");
    // The new-player save, in the app's order.
    ASSERT_EQ(
        Post(player.Path("/statistics"),
             Stats({{"Rate", 1000}, {"EnterCount", 1}, {"Wins", 0}, {"Losses", 0}}), Auth(player))
            .status,
        200);
    // The value equals the stored one and is refused all the same: what counts is that Rate
    // already exists, not whether it would change. EnterCount stays open to the player.
    EXPECT_EQ(Post(player.Path("/statistics"), Stats({{"Rate", 1000}}), Auth(player)).error(),
              "StatisticServerOwned");
    EXPECT_EQ(Post(player.Path("/statistics"), Stats({{"EnterCount", 2}}), Auth(player)).status,
              200);
    // The match server's write after a match.
    ASSERT_EQ(Post(player.Path("/statistics"), Stats({{"Rate", 1016}, {"Losses", 0}, {"Wins", 1}}),
                   ServerKey())
                  .status,
              200);
    const Answer stats =
        Get(player.Path("/statistics?names=EnterCount,Rate,Wins,Losses"), Auth(player));
    ASSERT_EQ(stats.status, 200);
    // Collected into a map so that the comparison does not depend on the order in which the
    // statistics are listed.
    std::map<std::string, int64_t> values;
    for (const json& s : stats.body["statistics"])
        values[s["name"]] = s["value"];
    EXPECT_EQ(values, (std::map<std::string, int64_t>{
                          {"EnterCount", 2}, {"Losses", 0}, {"Rate", 1016}, {"Wins", 1}}));
    EXPECT_EQ(Get(player.Path("/statistics?names=Rate"), ServerKey()).body["statistics"].size(),
              1u);

    // 2^40 does not fit in 32 bits. The key is right, so this refusal is about the value: the
    // server's writes are checked too. The shift needs int64_t{1}, since shifting a plain int by
    // 40 is undefined.
    EXPECT_EQ(
        Post(player.Path("/statistics"), Stats({{"Rate", int64_t{1} << 40}}), ServerKey()).error(),
        "InvalidParameter");
    EXPECT_EQ(Post(player.Path("/statistics"), Stats({{"Rate", 1}}), ServerKey("WRONG")).error(),
              "WrongSecretKey");
    EXPECT_EQ(
        Post("/v1/players/0123456789ABCDEF/statistics", Stats({{"Rate", 1}}), ServerKey()).error(),
        "AccountNotFound");
}

// Two events are accepted and two refused, one sent by the player and one by the server. The
// counts at the end depend on that.
TEST_P(PlayerDataTest, EventsAreStoredWithTheirBodyAndListedForTheOperator) {
    const Player player = NewDevicePlayer("device-ev");
    ASSERT_EQ(Post(player.Path("/events"),
                   {{"name", "TutorialStepPasted"}, {"body", {{"TutorialStep", 0}}}}, Auth(player))
                  .status,
              200);
    // Written as raw text because a default json object sorts its names, and the order check below
    // would then prove nothing.
    const std::string gameResult =
        R"({"name":"GameResult1","body":{"vsFriend":false,"vsAI":true,"loseColor":1,)"
        R"("gameEndReason":0,"whiteSquad":[6,5]}})";
    ASSERT_EQ(PostRaw(player.Path("/events"), gameResult, ServerKey()).status, 200);
    // An event's body must be an object, so the number 3 is refused. The next request has a proper
    // object, but its text of 17408 characters makes it too large.
    EXPECT_EQ(
        Post(player.Path("/events"), {{"name", "PieceChanged"}, {"body", 3}}, Auth(player)).error(),
        "InvalidParameter");
    EXPECT_EQ(Post(player.Path("/events"),
                   {{"name", "PieceChanged"}, {"body", {{"x", std::string(17 * 1024, 'a')}}}},
                   Auth(player))
                  .error(),
              "InvalidParameter");

    // The name filter leaves out TutorialStepPasted. The stored body comes back as a JSON text
    // inside the answer, which is why it is compared with a string and not with an object.
    const Answer listed = Get("/v1/server/events?name=GameResult1", ServerKey());
    ASSERT_EQ(listed.status, 200);
    ASSERT_EQ(listed.body["events"].size(), 1u);
    EXPECT_EQ(listed.body["events"][0]["accountId"], player.accountId);
    // The body keeps the order its sender gave.
    EXPECT_EQ(
        listed.body["events"][0]["body"],
        R"({"vsFriend":false,"vsAI":true,"loseColor":1,"gameEndReason":0,"whiteSquad":[6,5]})");
    // Both accepted events belong to the account, whoever sent them, and the two refused ones left
    // nothing behind.
    EXPECT_EQ(
        Get("/v1/server/events?accountId=" + player.accountId, ServerKey()).body["events"].size(),
        2u);
    EXPECT_EQ(Get("/v1/server/events", Auth(player)).error(), "WrongSecretKey");
}

// Small caps let the test reach each limit in a few requests.
class PlayerStorageLimitTest : public ApiTest {
    void Configure(Settings& settings) override {
        settings.statisticsPerPlayer = 4;
        settings.eventsPerPlayerHour = 3;
    }
};

TEST_P(PlayerStorageLimitTest, StatisticNamesAndEventsPerPlayerAreCapped) {
    const Player player = NewDevicePlayer("device-cap");
    ASSERT_EQ(
        Post(player.Path("/statistics"),
             Stats({{"Rate", 1000}, {"Wins", 0}, {"Losses", 0}, {"EnterCount", 1}}), Auth(player))
            .status,
        200);
    // The game's four names fill the cap: a fifth is refused, the four still change.
    const Answer fifth = Post(player.Path("/statistics"), Stats({{"Extra", 1}}), Auth(player));
    // The cap counts distinct names and not writes. The secret key does not lift it, unlike the
    // hourly event cap below.
    EXPECT_EQ(fifth.status, 400);
    EXPECT_EQ(fifth.error(), "TooManyStatistics");
    EXPECT_EQ(Post(player.Path("/statistics"), Stats({{"Extra", 1}}), ServerKey()).error(),
              "TooManyStatistics");
    EXPECT_EQ(Post(player.Path("/statistics"), Stats({{"EnterCount", 2}}), Auth(player)).status,
              200);
    EXPECT_EQ(Get(player.Path("/statistics"), Auth(player)).body["statistics"].size(), 4u);

    // The same event is sent each time: equal events count separately towards the cap of 3.
    const json event = {{"name", "PieceChanged"}, {"body", json::object()}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Post(player.Path("/events"), event, Auth(player)).status, 200);
    const Answer refused = Post(player.Path("/events"), event, Auth(player));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.error(), "TooManyEvents");
    // The server's own writes are not the player's: they still go in.
    EXPECT_EQ(Post(player.Path("/events"), event, ServerKey()).status, 200);
    // One second past the hour takes the three events out of the window. The sign-in with the same
    // device id returns to the same account, so it is the passed time that opens the cap again.
    now_ += 3601;
    const Player later = FromSignIn(DeviceSignIn("device-cap"));  // the session ran out too
    EXPECT_EQ(Post(later.Path("/events"), event, Auth(later)).status, 200);
}

// TEST_P bodies run only for an instantiated suite, so a further fixture in this file needs a line
// of its own here.
CHESS_API_STORES(PlayerDataTest);
CHESS_API_STORES(PlayerStorageLimitTest);

}  // namespace
}  // namespace chess::backend
