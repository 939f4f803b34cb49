/*
 * Checks the matchmaking rules as plain functions, with no backend or clock: fixed inputs go in
 * and exact results are compared. The lobby data are tested in both directions, first written from
 * a server and read back as a friend match, then read from maps that lack a key or hold a bad
 * port.
 */
#include "matchmaking/match_making_rules.h"

#include <gtest/gtest.h>

namespace chess {
namespace {

TEST(MatchMakingRulesTest, TheQueueLimitFollowsTheRatingAndIsAtLeastSevenSeconds) {
    // At 1100, 600 / 1500 * 70 gives 28; at 700, 9.33 is cut to 9. Below 500 the product is
    // negative, so the minimum decides, and at 650 the formula itself reaches 7.
    const struct {
        int rate, seconds;
    } cases[] = {{0, 7},   {300, 7},   {500, 7},   {650, 7},
                 {700, 9}, {1100, 28}, {1500, 46}, {2000, 70}};
    for (const auto& c : cases)
        EXPECT_EQ(MaxWaitingTime(c.rate), c.seconds) << "rate " << c.rate;
}

TEST(MatchMakingRulesTest, TheTimeWaitedShowsMinutesAndSecondsUnpadded) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "0:0"}, {7, "0:7"}, {59, "0:59"}, {60, "1:0"}, {65, "1:5"}, {130, "2:10"}};
    for (const auto& c : cases)
        EXPECT_EQ(WaitingTimeText(c.seconds), c.text);
}

TEST(MatchMakingRulesTest, NamesInTheLobbyFiltersAreQuoted) {
    EXPECT_EQ(InvitationsFilter("Anna"), "string_key1 eq 'Anna'");
    EXPECT_EQ(InvitationsFilter("O'Neil"), "string_key1 eq 'O''Neil'");
    // Each quote inside the name is doubled, so the three at the end are one doubled quote and the
    // closing one, and the "or" stays part of the compared text.
    EXPECT_EQ(InvitationFromFilter("Anna", "x' or string_key1 ne '"),
              "string_key1 eq 'Anna' and string_key2 eq 'x'' or string_key1 ne '''");
}

TEST(MatchMakingRulesTest, TheLobbyDataOfAServerGiveAFriendMatch) {
    MultiplayerServer server;
    server.sessionId = "5b0e3b8c-1d2e-4f00-9a7b-0c1d2e3f4a5b";
    server.serverDetails = {"127.0.0.1", 30001, "EastUs"};
    const auto data = ServerLobbyData(server);
    EXPECT_EQ(data,
              (std::map<std::string, std::string>{
                  {"Address", "127.0.0.1"}, {"Port", "30001"}, {"SessionID", server.sessionId}}));
    GamePlayParameters current;
    current.rateLimit = 300;
    const auto match = FriendMatchFromLobbyData(data, current);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->sessionID, server.sessionId);
    EXPECT_EQ(match->address, "127.0.0.1");
    EXPECT_EQ(match->port, 30001);
    EXPECT_EQ(match->multiplayerMode, MultiplayerMode::GlobalClient);
    EXPECT_TRUE(match->vsFriend);
    EXPECT_EQ(match->rateLimit, 300);  // the rest stays
}

TEST(MatchMakingRulesTest, LobbyDataWithoutAWholeServerGiveNoMatch) {
    // Nothing at all, no session, no address, then ports below and above 1 to 65535, and one with
    // a trailing letter that a lenient number parser would take as 30001.
    const std::map<std::string, std::string> cases[] = {
        {},
        {{"Address", "127.0.0.1"}, {"Port", "30001"}},
        {{"SessionID", "s"}, {"Port", "30001"}},
        {{"SessionID", "s"}, {"Address", "127.0.0.1"}, {"Port", "0"}},
        {{"SessionID", "s"}, {"Address", "127.0.0.1"}, {"Port", "70000"}},
        {{"SessionID", "s"}, {"Address", "127.0.0.1"}, {"Port", "30001x"}},
    };
    for (const auto& data : cases)
        EXPECT_FALSE(FriendMatchFromLobbyData(data, {})) << data.size() << " keys";
}

}  // namespace
}  // namespace chess
