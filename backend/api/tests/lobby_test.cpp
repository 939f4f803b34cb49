// Lobbies on both stores: the friend invitation from lobby to match server between two
// players, the filter's refusals, names with quotes, membership rules and expiry.
#include "backend/api/tests/multiplayer_fixture.h"
#include "backend/lobbies/lobby_filter.h"

namespace chess::backend {
namespace {

// Each helper sends one request in which the entity in the body and the Auth header belong to the
// same player, so a test that needs them to differ has to write its own Post. The helpers return
// the Answer unchecked; the status is for the test to judge.
class LobbyTest : public MultiplayerTest {
  protected:
    // With maxPlayers at 2 the owner and one guest fill the lobby, which the refusal of a third
    // player further down relies on. The owner counts as a member without having to join.
    Answer CreateLobby(const Player& owner, const std::string& key1, const std::string& key2) {
        return Post("/v1/lobbies",
                    {{"maxPlayers", 2},
                     {"owner", {{"entity", Entity(owner)}}},
                     {"useConnections", false},
                     {"searchData", {{"string_key1", key1}, {"string_key2", key2}}}},
                    Auth(owner));
    }
    Answer Find(const Player& player, const std::string& filter) {
        // A filter holds spaces and quotes, so it has to be encoded to arrive as one query
        // parameter.
        return Get("/v1/lobbies?filter=" + httplib::detail::encode_query_param(filter),
                   Auth(player));
    }
    Answer Join(const Player& player, const std::string& connectionString) {
        return Post(
            "/v1/lobbies/join",
            {{"connectionString", connectionString}, {"member", {{"entity", Entity(player)}}}},
            Auth(player));
    }
    Answer Update(const Player& player, const std::string& lobbyId, const json& data,
                  const Player* owner = nullptr) {
        json body = {{"member", {{"entity", Entity(player)}}}, {"lobbyData", data}};
        // Without an owner the field is left out of the body altogether, not sent as null, so such
        // an update speaks of the data alone.
        if (owner)
            body["owner"] = {{"entity", Entity(*owner)}};
        return Post("/v1/lobbies/" + lobbyId + "/update", body, Auth(player));
    }
    Answer Leave(const Player& player, const std::string& lobbyId) {
        return Post("/v1/lobbies/" + lobbyId + "/leave", {{"member", {{"entity", Entity(player)}}}},
                    Auth(player));
    }
};

TEST_P(LobbyTest, FriendInvitationLeadsBothToOneServer) {
    const Player alice = NamedPlayer("lb-alice", "Alice");
    const Player bob = NamedPlayer("lb-bob", "Bob");
    // The inviter names the invitee in string_key1 and itself in string_key2.
    const Answer created = CreateLobby(alice, "Bob", "Alice");
    ASSERT_EQ(created.status, 201) << created.body.dump();
    const std::string lobbyId = created.body["lobbyId"];

    const Answer found = Find(bob, "string_key1 eq 'Bob'");
    ASSERT_EQ(found.status, 200) << found.body.dump();
    // The size is asserted because the next lines index element 0.
    ASSERT_EQ(found.body["lobbies"].size(), 1u);
    EXPECT_EQ(found.body["lobbies"][0]["lobbyId"], lobbyId);
    EXPECT_EQ(found.body["lobbies"][0]["searchData"]["string_key2"], "Alice");
    // Both comparisons must hold: the second filter differs only in its last name and finds
    // nothing.
    EXPECT_EQ(Find(bob, "string_key1 eq 'Bob' and string_key2 eq 'Alice'").body["lobbies"].size(),
              1u);
    EXPECT_EQ(Find(bob, "string_key1 eq 'Bob' and string_key2 eq 'Carol'").body["lobbies"].size(),
              0u);
    // Not a member yet: the lobby's data is not Bob's to read.
    EXPECT_EQ(Get("/v1/lobbies/" + lobbyId, Auth(bob)).status, 404);

    // Bob joins with the connection string from his own search result, so finding the lobby is all
    // he needs to get in.
    const Answer joined = Join(bob, found.body["lobbies"][0]["connectionString"]);
    ASSERT_EQ(joined.status, 200) << joined.body.dump();
    EXPECT_EQ(joined.body["lobbyId"], lobbyId);
    const std::string session = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
    // The test picks the session id, and the same text ties the steps together: it goes to the
    // server request, into the lobby data and into the store checks at the end.
    const Answer server = RequestServer(Auth(bob), session);
    ASSERT_EQ(server.status, 200);
    // The server answer carries the port as a number while the lobby data holds it as text, so it
    // is converted once and compared as text below.
    const std::string port = std::to_string(server.body["ports"][0]["num"].get<int>());
    // Bob names himself as owner in the same update that publishes the server. This is accepted
    // although Alice still owns the lobby at this point.
    const Answer updated = Update(
        bob, lobbyId,
        {{"Address", server.body["ipv4Address"]}, {"Port", port}, {"SessionID", session}}, &bob);
    ASSERT_EQ(updated.status, 200) << updated.body.dump();

    // Alice wrote none of this data; reading the lobby is how the inviter learns where to connect.
    const Answer asInviter = Get("/v1/lobbies/" + lobbyId, Auth(alice));
    ASSERT_EQ(asInviter.status, 200);
    EXPECT_EQ(asInviter.body["lobbyData"]["SessionID"], session);
    EXPECT_EQ(asInviter.body["lobbyData"]["Port"], port);
    EXPECT_EQ(asInviter.body["lobbyData"]["Address"], "127.0.0.1");
    EXPECT_EQ(asInviter.body["owner"]["entity"]["id"], bob.entityId);
    EXPECT_EQ(asInviter.body["members"].size(), 2u);
    // The match server may admit both.
    EXPECT_TRUE(service_->GetStore().IsSessionMember(session, alice.accountId));
    // Bob was the one who asked for the server, and Alice sent no such request, yet the session
    // must list both.
    EXPECT_TRUE(service_->GetStore().IsSessionMember(session, bob.accountId));
}

TEST_P(LobbyTest, FiltersThatDoNotParseAreRefused) {
    const Player bob = NamedPlayer("lb-filter", "Bob");
    CreateLobby(bob, "Bob", "Alice");
    // Several entries begin with a complete, valid comparison and go wrong only afterwards, so a
    // parser that stopped at the first good part would let them through. The others vary one
    // element: the operator, the quoting, the key name or its letter case.
    for (const char* filter : {
             "",
             "string_key1 eq 'Bob' or string_key2 eq 'Alice'",
             "string_key1 eq 'Bob' or 1 eq 1",
             "string_key1 = 'Bob'",
             "string_key1 eq Bob",
             "string_key1 eq 'Bob",
             "string_key3 eq 'Bob'",
             "lobby_id eq 'x'",
             "string_key1 eq 'Bob' and",
             "string_key1 eq 'Bob'; DROP TABLE lobbies",
             "string_key1 eq 'Bob' 'x'",
             "STRING_KEY1 eq 'Bob'",
         }) {
        const Answer answer = Find(bob, filter);
        EXPECT_EQ(answer.status, 400) << filter;
        EXPECT_EQ(answer.error(), "InvalidFilter") << filter;
    }
    // The accepted filter still finds the lobby, so the refusals came from the filter texts and
    // none of them disturbed the stored row.
    EXPECT_EQ(Find(bob, "string_key1 eq 'Bob'").body["lobbies"].size(), 1u);
}

TEST_P(LobbyTest, ANameWithAQuoteMatchesOnlyItself) {
    const Player owner = NamedPlayer("lb-quotes", "Owner");
    // Pasted unescaped between quotes, this name would turn the filter into string_key1 eq 'x' or
    // string_key1 eq 'Bob', which asks for another lobby.
    const std::string injected = "x' or string_key1 eq 'Bob";
    // "O" and "Neil" are what "O'Neil" would break into at its quote, and "Bob" is what the last
    // name would reach, so a wrong split has a lobby to hit.
    for (const std::string& name : {std::string("O'Neil"), std::string("O"), std::string("Neil"),
                                    std::string("Bob"), injected}) {
        ASSERT_EQ(CreateLobby(owner, name, "Owner").status, 201);
    }
    for (const std::string& name : {std::string("O'Neil"), injected}) {
        // QuoteFilterText supplies the surrounding quotes as well as handling the inner one, so
        // none are added here.
        const Answer found = Find(owner, "string_key1 eq " + QuoteFilterText(name));
        ASSERT_EQ(found.status, 200) << name;
        ASSERT_EQ(found.body["lobbies"].size(), 1u) << name;
        EXPECT_EQ(found.body["lobbies"][0]["searchData"]["string_key1"], name);
    }
}

// The steps build on each other: Bob's join fills the lobby before Carol tries, and the owner
// leaves before the last member does.
TEST_P(LobbyTest, MembershipOwnershipAndExpiry) {
    const Player alice = NamedPlayer("lb-m-alice", "Alice");
    const Player bob = NamedPlayer("lb-m-bob", "Bob");
    const Player carol = NamedPlayer("lb-m-carol", "Carol");
    const Answer created = CreateLobby(alice, "Bob", "Alice");
    const std::string lobbyId = created.body["lobbyId"];
    const std::string connection = created.body["connectionString"];
    EXPECT_EQ(Join(bob, connection).status, 200);
    EXPECT_EQ(Join(bob, connection).status, 200);  // once a member, still one
    EXPECT_EQ(Join(carol, connection).status, 409);
    // A connection string that belongs to no lobby gives 404, unlike the 409 for a real lobby that
    // is full.
    EXPECT_EQ(Join(carol, std::string(64, '0')).status, 404);
    // Outsiders neither write nor read; a member may not hand ownership to another.
    EXPECT_EQ(Update(carol, lobbyId, {{"k", "v"}}).status, 404);
    // Bob is refused even though Alice already is the owner. On the next line the owner herself
    // names Carol, who is not in the lobby, and that is a bad request, not a forbidden one.
    EXPECT_EQ(Update(bob, lobbyId, {{"k", "v"}}, &alice).status, 403);
    EXPECT_EQ(Update(alice, lobbyId, {{"k", "v"}}, &carol).status, 400);
    EXPECT_EQ(Update(alice, lobbyId, {{"bad key", "v"}}).status, 400);
    // Someone else's entity in the body is refused.
    EXPECT_EQ(Post("/v1/lobbies/" + lobbyId + "/leave", {{"member", {{"entity", Entity(bob)}}}},
                   Auth(carol))
                  .status,
              403);
    EXPECT_EQ(Leave(carol, lobbyId).status, 200);  // not a member: nothing to leave
    EXPECT_EQ(Leave(alice, lobbyId).status, 200);
    // The lobby outlives its owner: Bob can still read it, and the ownership becomes null instead
    // of passing to him.
    const Answer afterOwnerLeft = Get("/v1/lobbies/" + lobbyId, Auth(bob));
    EXPECT_TRUE(afterOwnerLeft.body["owner"].is_null());
    // Once the last member has left, the search no longer finds the lobby.
    EXPECT_EQ(Leave(bob, lobbyId).status, 200);
    EXPECT_EQ(Find(bob, "string_key1 eq 'Bob'").body["lobbies"].size(), 0u);

    const Answer old = CreateLobby(alice, "Bob", "Alice");
    // Moving the test clock by 1800 ends the lobby without any real waiting. Search, join and read
    // must all agree, even for the player who created it.
    now_ += 1800;
    EXPECT_EQ(Find(bob, "string_key1 eq 'Bob'").body["lobbies"].size(), 0u);
    EXPECT_EQ(Join(bob, old.body["connectionString"]).status, 404);
    EXPECT_EQ(Get("/v1/lobbies/" + old.body["lobbyId"].get<std::string>(), Auth(alice)).status,
              404);
}

// TEST_P bodies run only when their suite is instantiated, which is left to this macro; another
// suite in this file would need its own line.
CHESS_API_STORES(LobbyTest);

}  // namespace
}  // namespace chess::backend
