// The queue over HTTP on both stores: two players meet on one allocated server, a lone
// ticket ends "Canceled" at its give-up time, cancelling ends tickets, distant ratings meet
// once the band has widened, tickets pair by the stored rating, and requests are checked
// where they enter.
#include "backend/api/tests/multiplayer_fixture.h"

namespace chess::backend {
namespace {

using MatchmakingTest = MultiplayerTest;

// Neither the clock nor a stored rating is touched here, so the pair has to meet on the ratings as
// claimed and within the starting band.
TEST_P(MatchmakingTest, TwoPlayersMeetOnOneServer) {
    const Player alice = NewDevicePlayer("mm-alice");
    const Player bob = NewDevicePlayer("mm-bob");
    const Answer a = CreateTicket(alice, 1000);
    // The ratings lie 60 apart, inside the 100 that the band starts with, so the two can meet
    // without waiting for it to widen.
    const Answer b = CreateTicket(bob, 1060);
    ASSERT_EQ(a.status, 201) << a.body.dump();
    ASSERT_EQ(b.status, 201);
    const Answer aliceTicket = AwaitTicket(alice, a.body["ticketId"]);
    const Answer bobTicket = AwaitTicket(bob, b.body["ticketId"]);
    // Matched is asserted because the match id is read from the ticket right after.
    ASSERT_EQ(aliceTicket.body["status"], "Matched") << aliceTicket.body.dump();
    ASSERT_EQ(bobTicket.body["status"], "Matched");
    const std::string matchId = aliceTicket.body["matchId"];
    // Two matched tickets alone would not prove that these players met each other; the shared
    // match id does.
    EXPECT_EQ(bobTicket.body["matchId"], matchId);
    EXPECT_EQ(matchId.size(), 36u);

    const Answer match = Get("/v1/matchmaking/queues/DefaultQueue/matches/" + matchId, Auth(bob));
    ASSERT_EQ(match.status, 200) << match.body.dump();
    ASSERT_EQ(match.body["members"].size(), 2u);
    // The members are compared as a set, so their order in the answer does not matter, and the
    // same player listed twice would fail.
    std::set<std::string> members{match.body["members"][0]["entity"]["id"],
                                  match.body["members"][1]["entity"]["id"]};
    EXPECT_EQ(members, (std::set<std::string>{alice.entityId, bob.entityId}));
    EXPECT_EQ(match.body["serverDetails"]["ipv4Address"], "127.0.0.1");
    const int port = match.body["serverDetails"]["ports"][0]["num"];
    // The port must come from the range the fixture holds, both ends included.
    EXPECT_GE(port, firstPort_);
    EXPECT_LE(port, lastPort_);
    // The match server may check both players against the session.
    EXPECT_TRUE(service_->GetStore().IsSessionMember(matchId, alice.accountId));
    EXPECT_TRUE(service_->GetStore().IsSessionMember(matchId, bob.accountId));
    // Nobody else reads the match or the tickets.
    const Player eve = NewDevicePlayer("mm-eve");
    // An outsider gets 404, not 403, just as for a match or ticket that does not exist.
    EXPECT_EQ(Get("/v1/matchmaking/queues/DefaultQueue/matches/" + matchId, Auth(eve)).status, 404);
    EXPECT_EQ(GetTicket(eve, a.body["ticketId"]).status, 404);
}

TEST_P(MatchmakingTest, LoneTicketIsCanceledAfterItsGiveUpTime) {
    const Player alice = NewDevicePlayer("mm-lone");
    const Answer created = CreateTicket(alice, 1000, 120);
    ASSERT_EQ(created.status, 201);
    // Pairing has to have had its chance first; otherwise "WaitingForMatch" would hold merely
    // because nothing had run yet.
    AwaitPairingSteps();
    EXPECT_EQ(GetTicket(alice, created.body["ticketId"]).body["status"], "WaitingForMatch");
    // The clock moves by exactly the give-up time, so a ticket aged 120 with a limit of 120 has
    // already ended: the limit itself is too late.
    now_ += 120;
    // This read follows the clock change directly, without waiting for a pairing step, and must
    // already show the end.
    const Answer ended = GetTicket(alice, created.body["ticketId"]);
    EXPECT_EQ(ended.body["status"], "Canceled");
    EXPECT_EQ(ended.body["cancellationReason"], "Timeout");
    // A player arriving later does not meet the ended ticket.
    const Player bob = NewDevicePlayer("mm-late");
    // Both ask with a rating of 1000, so the rating gives no reason to keep them apart; the first
    // ticket's end has to.
    const Answer late = CreateTicket(bob, 1000);
    AwaitPairingSteps();
    EXPECT_EQ(GetTicket(bob, late.body["ticketId"]).body["status"], "WaitingForMatch");
    EXPECT_EQ(GetTicket(alice, created.body["ticketId"]).body["status"], "Canceled");
}

TEST_P(MatchmakingTest, CancelAllEndsThePlayersTickets) {
    const Player alice = NewDevicePlayer("mm-cancel");
    const Answer first = CreateTicket(alice, 1000);
    ASSERT_EQ(first.status, 201);
    // This body always names Alice; the last check sends it again with Bob's sign-in.
    const json entity = {{"entity", Entity(alice)}};
    const Answer cancel =
        Post("/v1/matchmaking/queues/DefaultQueue/cancel-all", entity, Auth(alice));
    ASSERT_EQ(cancel.status, 200) << cancel.body.dump();
    EXPECT_EQ(cancel.body["cancelled"], 1);
    const Answer ticket = GetTicket(alice, first.body["ticketId"]);
    // The spellings differ and are compared exactly: the status has one "l", while the reason for
    // a cancel request has two. The other reasons checked in these tests are "Timeout" and
    // "Replaced".
    EXPECT_EQ(ticket.body["status"], "Canceled");
    EXPECT_EQ(ticket.body["cancellationReason"], "Cancelled");
    // A ticket that has ended is not counted again, so repeating the call reports 0.
    EXPECT_EQ(Post("/v1/matchmaking/queues/DefaultQueue/cancel-all", entity, Auth(alice))
                  .body["cancelled"],
              0);
    // A second ticket replaces a waiting one: a player is in the queue once.
    const Answer second = CreateTicket(alice, 1000);
    // Creating the third ticket is what ends the second; no cancel call comes between them.
    const Answer third = CreateTicket(alice, 1000);
    EXPECT_EQ(GetTicket(alice, second.body["ticketId"]).body["cancellationReason"], "Replaced");
    EXPECT_EQ(GetTicket(alice, third.body["ticketId"]).body["status"], "WaitingForMatch");
    // Only for oneself.
    const Player bob = NewDevicePlayer("mm-other");
    EXPECT_EQ(Post("/v1/matchmaking/queues/DefaultQueue/cancel-all", entity, Auth(bob)).status,
              403);
}

TEST_P(MatchmakingTest, DistantRatingsMeetOnceTheBandHasWidened) {
    const Player low = NewDevicePlayer("mm-low");
    const Player high = NewDevicePlayer("mm-high");
    const Answer a = CreateTicket(low, 1000);
    // The gap of 500 is chosen to equal the band after 40 seconds. At 39 seconds the band would be
    // 490, so the match below also shows that a gap as wide as the band is accepted.
    const Answer b = CreateTicket(high, 1500);
    AwaitPairingSteps();
    EXPECT_EQ(GetTicket(low, a.body["ticketId"]).body["status"], "WaitingForMatch");
    now_ += 40;  // 100 + 40 * 10 = 500 accepted
    EXPECT_EQ(AwaitTicket(low, a.body["ticketId"]).body["status"], "Matched");
    EXPECT_EQ(AwaitTicket(high, b.body["ticketId"]).body["status"], "Matched");
}

TEST_P(MatchmakingTest, TicketsArePairedByTheStoredRatingNotTheClaimedOne) {
    const Player claimer = NewDevicePlayer("mm-claimer");
    const Player honest = NewDevicePlayer("mm-honest");
    // The ratings are stored with the server key, not with the players' own sign-in, so they do
    // not count as the players' claims.
    for (const Player* player : {&claimer, &honest}) {
        ASSERT_EQ(
            Post("/v1/players/" + player->accountId + "/statistics",
                 {{"statistics", json::array({{{"name", "Rate"}, {"value", 1000}}})}}, ServerKey())
                .status,
            200);
    }
    // 3000 against 1000 would be far outside any band; the stored 1000s meet at once.
    const Answer a = CreateTicket(claimer, 3000);
    const Answer b = CreateTicket(honest, 1000);
    ASSERT_EQ(a.status, 201) << a.body.dump();
    // The ticket is read straight from the store to show that the claimed 3000 was replaced by the
    // stored 1000 when the ticket was made.
    EXPECT_EQ(service_->GetStore().FindTicket(a.body["ticketId"])->rate, 1000);
    EXPECT_EQ(AwaitTicket(claimer, a.body["ticketId"]).body["status"], "Matched");
    EXPECT_EQ(AwaitTicket(honest, b.body["ticketId"]).body["status"], "Matched");
    // Without a stored rating a claim counts only up to what a new account may give itself.
    const Player fresh = NewDevicePlayer("mm-fresh");
    // No statistic was written for this player, so the claim is used but capped: 2900 becomes
    // 1500.
    const Answer c = CreateTicket(fresh, 2900);
    ASSERT_EQ(c.status, 201);
    EXPECT_EQ(service_->GetStore().FindTicket(c.body["ticketId"])->rate, 1500);
}

TEST_P(MatchmakingTest, PlayersWithoutACommonRegionDoNotMeet) {
    const Player east = NewDevicePlayer("mm-east");
    const Player west = NewDevicePlayer("mm-west");
    // Rating and give-up time are equal and only the region differs, so the region alone must keep
    // the two apart.
    const Answer a = CreateTicket(east, 1000, 120, "EastUs");
    CreateTicket(west, 1000, 120, "WestEurope");
    AwaitPairingSteps();
    EXPECT_EQ(GetTicket(east, a.body["ticketId"]).body["status"], "WaitingForMatch");
}

TEST_P(MatchmakingTest, RequestsAreCheckedWhereTheyEnter) {
    const Player alice = NewDevicePlayer("mm-checks");
    const Player bob = NewDevicePlayer("mm-checks-2");
    const json latencies = json::array({{{"region", "EastUs"}, {"latency", 100}}});
    // Each part is taken as json so that a case can pass a value of the wrong type. A nullptr
    // becomes a JSON null, so the case without a give-up time sends the field with null in it.
    auto body = [&](json entity, json attributes, json giveUp, json queue) {
        return json{{"queueName", queue},
                    {"giveUpAfterSeconds", giveUp},
                    {"creator", {{"entity", entity}, {"attributes", attributes}}}};
    };
    // The valid attributes serve as a baseline: a case departs from a good request in one respect,
    // so its status can be put down to that.
    const json good = {{"Latencies", latencies}, {"Rates", 1000}};
    struct Case {
        const char* what;
        json body;
        int status;
    };
    // The first two cases separate two kinds of wrong entity: a valid one that belongs to Bob is
    // forbidden, while Alice's own id under another type is a malformed request.
    const std::vector<Case> cases = {
        {"someone else's entity", body(Entity(bob), good, 120, "DefaultQueue"), 403},
        {"another entity type",
         body({{"id", alice.entityId}, {"type", "master_player_account"}}, good, 120,
              "DefaultQueue"),
         400},
        {"unknown queue", body(Entity(alice), good, 120, "OtherQueue"), 404},
        {"no give-up time", body(Entity(alice), good, nullptr, "DefaultQueue"), 400},
        {"give-up time too long", body(Entity(alice), good, 100000, "DefaultQueue"), 400},
        {"no latencies", body(Entity(alice), {{"Rates", 1000}}, 120, "DefaultQueue"), 400},
        {"bad region",
         body(Entity(alice),
              {{"Latencies", json::array({{{"region", "East Us'"}, {"latency", 1}}})},
               {"Rates", 1000}},
              120, "DefaultQueue"),
         400},
        {"rating as text",
         body(Entity(alice), {{"Latencies", latencies}, {"Rates", "1000"}}, 120, "DefaultQueue"),
         400},
    };
    // Every case is sent with Alice's sign-in, so none of these refusals is due to missing
    // authorization.
    for (const Case& c : cases) {
        EXPECT_EQ(Post("/v1/matchmaking/tickets", c.body, Auth(alice)).status, c.status) << c.what;
    }
    // The body is entirely valid here and only the Auth header is absent, so the 401 comes from
    // that.
    EXPECT_EQ(
        Post("/v1/matchmaking/tickets", body(Entity(alice), good, 120, "DefaultQueue")).status,
        401);
}

// Without this instantiation the tests above would be compiled but not run.
CHESS_API_STORES(MatchmakingTest);

}  // namespace
}  // namespace chess::backend
