// Display names, friends and the friend leaderboard through the HTTP API.
#include "backend/api/tests/api_fixture.h"

namespace chess::backend {
namespace {

using FriendsTest = ApiTest;

TEST_P(FriendsTest, DisplayNamesAreUniqueInTheTitle) {
    const Player a = NamedPlayer("device-a", "Alice");
    const Player b = NewDevicePlayer("device-b");
    const Answer taken = Post(b.Path("/display-name"), {{"displayName", "Alice"}}, Auth(b));
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.error(), "DisplayNameTaken");
    // Too long by one character if the limit is 32, empty, and with a leading space: each is
    // refused for its form, before uniqueness matters.
    for (const std::string& name : {std::string(33, 'n'), std::string(""), std::string(" Bob")}) {
        EXPECT_EQ(Post(b.Path("/display-name"), {{"displayName", name}}, Auth(b)).error(),
                  "InvalidParameter")
            << name;
    }
    // "Player" and a 16-digit entity id, the app's default name, fits.
    const std::string fallback = "Player" + b.entityId;
    EXPECT_EQ(Post(b.Path("/display-name"), {{"displayName", fallback}}, Auth(b)).status, 200);
    // Setting the name one already has succeeds, so the uniqueness check must not count the
    // player's own entry as a conflict.
    EXPECT_EQ(Post(a.Path("/display-name"), {{"displayName", "Alice"}}, Auth(a)).status, 200);
    // A fresh sign-in reads the name back, which shows that it was stored and that the refused
    // attempts did not replace it.
    EXPECT_EQ(DeviceSignIn("device-b").body["profile"]["displayName"], fallback);
}

TEST_P(FriendsTest, FriendsAreAddedByNameAndRankedWithThePlayer) {
    const Player a = NamedPlayer("device-a", "Alice");
    const Player b = NamedPlayer("device-b", "Bob");
    const Player c = NamedPlayer("device-c", "Carol");
    const Player d = NamedPlayer("device-d", "Dave");
    // Dave has the highest rate on purpose: a board that failed to filter by friendship would put
    // him first.
    const std::vector<std::pair<const Player*, int>> rates = {
        {&a, 1200}, {&b, 1500}, {&c, 900}, {&d, 2000}};
    for (const auto& [player, rate] : rates) {
        // Statistics are written with the server key, not with the player's own token.
        ASSERT_EQ(Post(player->Path("/statistics"),
                       {{"statistics", {{{"name", "Rate"}, {"value", rate}}}}}, ServerKey())
                      .status,
                  200);
    }
    EXPECT_EQ(Post(a.Path("/friends"), {{"displayName", "Bob"}}, Auth(a)).body["accountId"],
              b.accountId);
    EXPECT_EQ(Post(a.Path("/friends"), {{"displayName", "Carol"}}, Auth(a)).status, 200);
    // Depends on Bob having been added above; a repeated add is reported as an error and not
    // silently accepted.
    EXPECT_EQ(Post(a.Path("/friends"), {{"displayName", "Bob"}}, Auth(a)).error(),
              "AlreadyFriends");
    EXPECT_EQ(Post(a.Path("/friends"), {{"displayName", "Nobody"}}, Auth(a)).error(),
              "PlayerNotFound");
    EXPECT_EQ(Post(a.Path("/friends"), {{"displayName", "Alice"}}, Auth(a)).error(),
              "CannotAddSelf");

    const Answer board = Get(a.Path("/friends/leaderboard?statistic=Rate&start=0"), Auth(a));
    ASSERT_EQ(board.status, 200);
    const json& entries = board.body["entries"];
    ASSERT_EQ(entries.size(), 3u);  // Dave is nobody's friend here
    // Highest value first, with positions from 0. Alice appears on her own board although she
    // cannot add herself as a friend.
    const std::vector<std::tuple<int, std::string, std::string, int>> expected = {
        {0, "Bob", b.accountId, 1500},
        {1, "Alice", a.accountId, 1200},
        {2, "Carol", c.accountId, 900}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [position, name, id, value] = expected[i];
        EXPECT_EQ(entries[i]["position"], position);
        EXPECT_EQ(entries[i]["displayName"], name);
        EXPECT_EQ(entries[i]["accountId"], id);
        EXPECT_EQ(entries[i]["value"], value);
    }
    // Skips one entry and takes one, so of Bob, Alice and Carol only Alice remains.
    const Answer page = Get(a.Path("/friends/leaderboard?statistic=Rate&start=1&max=1"), Auth(a));
    ASSERT_EQ(page.body["entries"].size(), 1u);
    EXPECT_EQ(page.body["entries"][0]["displayName"], "Alice");
    // A page size of 0 is refused and not read as an empty page. The statistic has no default,
    // while start and max may be left out, as the requests further down do.
    EXPECT_EQ(Get(a.Path("/friends/leaderboard?statistic=Rate&max=0"), Auth(a)).error(),
              "InvalidParameter");
    EXPECT_EQ(Get(a.Path("/friends/leaderboard"), Auth(a)).error(), "InvalidParameter");

    EXPECT_EQ(Delete(a.Path("/friends/" + c.accountId), Auth(a)).status, 200);
    // The second removal finds no friendship and says so, so a client that repeats a delete must
    // expect this error.
    EXPECT_EQ(Delete(a.Path("/friends/" + c.accountId), Auth(a)).error(), "NotAFriend");
    // Alice and Bob remain.
    EXPECT_EQ(Get(a.Path("/friends/leaderboard?statistic=Rate"), Auth(a)).body["entries"].size(),
              2u);
    // Friendship goes one way: Bob's board holds only Bob.
    EXPECT_EQ(Get(b.Path("/friends/leaderboard?statistic=Rate"), Auth(b)).body["entries"].size(),
              1u);
}

CHESS_API_STORES(FriendsTest);

}  // namespace
}  // namespace chess::backend
