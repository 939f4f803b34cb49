// The backend client against a real chess-backend, over each of its transports: every answer
// arrives on the thread that runs the scheduler's frames, sign-in state follows the answers,
// errors carry their report.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/backend/backend_client.h"
#include "platform/backend/http_worker.h"
#include "platform/backend/tests/backend_process.h"
#include "platform/schedule/clock.h"
#include "platform/web/curl_http_transport.h"
#include "testing/port_block.h"

namespace chess {
namespace {

// Each case holds a factory rather than a finished transport, because a test builds several
// clients and each one takes ownership of a transport of its own.
struct TransportCase {
    const char* name;
    std::unique_ptr<HttpTransport> (*make)();
};

// GoogleTest finds this overload through the argument's namespace when it prints a parameter, so a
// failure shows "Plain" or "Curl" instead of the struct's raw bytes.
void PrintTo(const TransportCase& c, std::ostream* os) {
    *os << c.name;
}

const TransportCase kTransports[] = {{"Plain", MakePlainHttpTransport},
                                     {"Curl", MakeCurlHttpTransport}};

class BackendClientTest : public ::testing::TestWithParam<TransportCase> {
  protected:
    // Members are built in the order of their declaration: the backend must be running before
    // either client asks for its Url(). client_ carries an empty secret key and server_ the
    // developer key. Both sit on one scheduler, so a single RunFrame loop delivers the answers of
    // both.
    BackendClientTest()
        : backend_({"--match-server-ports", MatchServerPorts()}),
          scheduler_(clock_),
          client_(scheduler_, {backend_.Url(), backend_defaults::kTitleId, {}, 15}, Transport()),
          server_(scheduler_,
                  {backend_.Url(), backend_defaults::kTitleId,
                   backend_defaults::kDeveloperSecretKey, 15},
                  Transport()) {}

    static std::unique_ptr<HttpTransport> Transport() { return GetParam().make(); }

    // A port range of this test's own for the match servers it has allocated, so tests
    // running side by side do not race for one port.
    std::string MatchServerPorts() const {
        // With First() at 20000 the argument reads "20000-20099".
        return std::to_string(ports_.First()) + "-" + std::to_string(ports_.First() + 99);
    }

    // Runs frames until `done` is set; answers arrive only inside RunFrame.
    void RunUntil(const bool& done) {
        // The steady clock keeps a change of the system time from stretching or cutting the wait.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // `done` is a reference and is read again on each turn. The callbacks set it from inside
        // RunFrame on this same thread, so a plain bool is enough.
        while (!done && std::chrono::steady_clock::now() < giveUp) {
            scheduler_.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion leaves only this function. Done and Value still return to the test
        // afterwards, with no error or a value-initialized result, but the test is already marked
        // as failed.
        ASSERT_TRUE(done) << "no answer from the backend";
    }

    // Waits for a call with no result; answers its error (none on success).
    template <typename Start>
    std::optional<BackendError> Done(Start start) {
        bool done = false;
        std::optional<BackendError> error;
        // Taken before the call starts, so that both callbacks can be compared with the thread
        // that runs the frames. An answer delivered straight from another thread fails the check.
        const auto mainThread = std::this_thread::get_id();
        start(
            [&] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                done = true;
            },
            [&](const BackendError& e) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                error = e;
                done = true;
            });
        // A call may also answer from inside `start`. Then `done` is already true and no frame is
        // run.
        RunUntil(done);
        return error;
    }

    // Waits for a call that answers with a T, which the caller has to name because it cannot be
    // deduced from `start`. An error is recorded as a failure with its report, and the
    // value-initialized T comes back so the test can go on. A caller that indexes into the result
    // must therefore assert on it first.
    template <typename T, typename Start>
    T Value(Start start) {
        bool done = false;
        T value{};
        start(
            [&](const T& v) {
                value = v;
                done = true;
            },
            [&](const BackendError& e) {
                ADD_FAILURE() << e.GenerateErrorReport();
                done = true;
            });
        RunUntil(done);
        return value;
    }

    // The first sign-in with a device id makes an account, and a later one with the same id
    // answers that account again. The client is a parameter so that a test can sign in several
    // players.
    SignInResult SignInDevice(BackendClient& client, const std::string& deviceId) {
        return Value<SignInResult>(
            [&](auto ok, auto fail) { client.LoginWithDeviceId(deviceId, true, ok, fail); });
    }

    chess::testing::PortBlock ports_;  // before the backend that uses it
    test::BackendProcess backend_;
    // Destruction runs in reverse order: the clients go first, then the scheduler they were given
    // and its clock, and the backend process stops only after them.
    RealClock clock_;
    Scheduler scheduler_;
    BackendClient client_;
    BackendClient server_;
};

// Follows one account from its creation to a second sign-in. The steps build on each other: the
// server's writes replace values the player saved first, and the last sign-in has to find the same
// account.
TEST_P(BackendClientTest, NewPlayerSaveLoadAndServerWrites) {
    EXPECT_FALSE(client_.IsSignedIn());
    const SignInResult first = SignInDevice(client_, "client-device-1");
    EXPECT_TRUE(first.newlyCreated);
    EXPECT_FALSE(first.profile.displayName);
    EXPECT_TRUE(client_.IsSignedIn());
    EXPECT_EQ(client_.AccountId(), first.accountId);
    EXPECT_EQ(client_.EntityId(), first.entityId);

    const BackendClient::UserDataMap five = {{"ProgressData", "{}"},
                                             {"MainData", "{}"},
                                             {"PiecesInStock", "{}"},
                                             {"PiecesInSquad", "{}"},
                                             {"BattlePassGainsIsGotten", "{}"}};
    EXPECT_FALSE(Done([&](auto ok, auto fail) { client_.UpdateUserData(five, ok, fail); }));
    // The player's own write of Rate is accepted at this point. The same call is refused further
    // down, after server_ has written that statistic.
    EXPECT_FALSE(Done([&](auto ok, auto fail) {
        client_.UpdatePlayerStatistics(
            {{"Rate", 1000}, {"EnterCount", 1}, {"Wins", 0}, {"Losses", 0}}, ok, fail);
    }));
    EXPECT_EQ(Value<BackendClient::UserDataMap>(
                  [&](auto ok, auto fail) { client_.GetUserData(ok, fail); }),
              five);

    // The match server's writes after a match, with the secret key.
    EXPECT_FALSE(Done([&](auto ok, auto fail) {
        // The account is named explicitly because no player is signed in on server_ in this test.
        server_.ServerUpdateUserData(first.accountId, {{"ProgressData", R"({"a":1})"}}, ok, fail);
    }));
    EXPECT_FALSE(Done([&](auto ok, auto fail) {
        server_.ServerUpdatePlayerStatistics(
            first.accountId, {{"Rate", 1016}, {"Losses", 0}, {"Wins", 1}}, ok, fail);
    }));
    BackendClient::EventBody body;
    body["vsFriend"] = false;
    body["loseColor"] = 1;
    EXPECT_FALSE(Done([&](auto ok, auto fail) {
        server_.ServerWritePlayerEvent(first.accountId, "GameResult1", body, ok, fail);
    }));
    // The vectors are compared whole, so this also checks order and selection: only the two
    // requested statistics come back, in the order asked, with the server's 1016 and 1 in place of
    // the player's 1000 and 0.
    EXPECT_EQ(Value<std::vector<StatisticValue>>([&](auto ok, auto fail) {
                  client_.GetPlayerStatistics({"Rate", "Wins"}, ok, fail);
              }),
              (std::vector<StatisticValue>{{"Rate", 1016}, {"Wins", 1}}));
    // at() throws when the key is missing, which fails the test instead of comparing an empty
    // text. The saved JSON is compared as a string, so it has to come back character for
    // character.
    EXPECT_EQ(Value<BackendClient::UserDataMap>([&](auto ok, auto fail) {
                  server_.ServerGetUserData(first.accountId, {"ProgressData"}, ok, fail);
              }).at("ProgressData"),
              R"({"a":1})");
    // An unknown session is an answer of false, not an error. The two stay apart although Value
    // also returns false after an error, because an error adds a failure of its own.
    EXPECT_FALSE(Value<bool>([&](auto ok, auto fail) {
        server_.ServerIsSessionMember("some-session", first.accountId, ok, fail);
    }));

    // A player's own request may not change the server's statistics any more.
    const auto refused = Done([&](auto ok, auto fail) {
        client_.UpdatePlayerStatistics({{"Rate", 3000}}, ok, fail);
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, "StatisticServerOwned");
    // The report is the code, the HTTP status in brackets and the message. An error raised without
    // a request has no brackets, as in "NotSignedIn: No player is signed in."
    EXPECT_EQ(refused->GenerateErrorReport(),
              "StatisticServerOwned (403): Rate is kept by the server.");
    EXPECT_FALSE(Done([&](auto ok, auto fail) {
        client_.WritePlayerEvent("TutorialStepPasted", {{"TutorialStep", 0}}, ok, fail);
    }));

    const SignInResult again = SignInDevice(client_, "client-device-1");
    EXPECT_FALSE(again.newlyCreated);
    EXPECT_EQ(again.accountId, first.accountId);
}

TEST_P(BackendClientTest, AccountsNamesFriendsAndErrors) {
    // server_ acts as the second player's client here. Bob needs his display name first, because
    // Ann later tries to take it and then adds him as a friend by it.
    const SignInResult bob = SignInDevice(server_, "client-device-bob");
    (void)bob;
    EXPECT_FALSE(Done([&](auto ok, auto fail) { server_.UpdateDisplayName("Bob", ok, fail); }));

    const SignInResult ann = Value<SignInResult>([&](auto ok, auto fail) {
        client_.Register("ann@mail.com", "secret1", "annmailcom", "annmailcom", ok, fail);
    });
    EXPECT_TRUE(ann.newlyCreated);
    EXPECT_EQ(ann.profile.displayName, "annmailcom");
    EXPECT_FALSE(Done(
        [&](auto ok, auto fail) { client_.LinkDeviceId("client-device-ann", true, ok, fail); }));
    const PlayerProfile profile = Value<PlayerProfile>(
        [&](auto ok, auto fail) { client_.GetPlayerProfile(ann.accountId, ok, fail); });
    // Fatal because the next lines index both entries. Registration gave the email entry, and
    // LinkDeviceId added the device entry behind it.
    ASSERT_EQ(profile.linkedAccounts.size(), 2u);
    EXPECT_EQ(profile.linkedAccounts[0].email, "ann@mail.com");
    EXPECT_EQ(profile.linkedAccounts[1].deviceId, "client-device-ann");

    const auto taken =
        Done([&](auto ok, auto fail) { client_.UpdateDisplayName("Bob", ok, fail); });
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->code, "DisplayNameTaken");
    EXPECT_EQ(taken->httpStatus, 409);

    EXPECT_FALSE(Done([&](auto ok, auto fail) { client_.AddFriend("Bob", ok, fail); }));
    EXPECT_FALSE(Done([&](auto ok, auto fail) {
        server_.UpdatePlayerStatistics({{"Rate", 1000}}, ok, fail);
    }));
    const auto board = Value<std::vector<FriendLeaderboardEntry>>(
        [&](auto ok, auto fail) { client_.GetFriendLeaderboard("Rate", 0, 100, ok, fail); });
    ASSERT_EQ(board.size(), 1u);  // Ann has no "Rate" yet, so only Bob is ranked
    EXPECT_EQ(board[0].displayName, "Bob");
    EXPECT_EQ(board[0].value, 1000);
    // The leaderboard entry supplies the account id for the removal, since AddFriend was given
    // only a name and answers nothing but success.
    EXPECT_FALSE(
        Done([&](auto ok, auto fail) { client_.RemoveFriend(board[0].accountId, ok, fail); }));

    // Done passes a success callback without parameters, while a login answers with a
    // SignInResult. The small lambda drops that result so the call fits; the same adapter appears
    // wherever a call with a result is expected to fail.
    const auto wrong = Done([&](auto ok, auto fail) {
        client_.LoginWithEmail(
            "ann@mail.com", "wrong1", [ok](const SignInResult&) { ok(); }, fail);
    });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->code, "InvalidEmailOrPassword");
    EXPECT_FALSE(Done(
        [&](auto ok, auto fail) { client_.SendAccountRecoveryEmail("ann@mail.com", ok, fail); }));
    EXPECT_FALSE(
        Done([&](auto ok, auto fail) { client_.UnlinkDeviceId("client-device-ann", ok, fail); }));

    // Signed out, a player request fails at once without going to the backend.
    client_.ForgetAllCredentials();
    EXPECT_FALSE(client_.IsSignedIn());
    const auto signedOut = Done([&](auto ok, auto fail) {
        client_.GetUserData([ok](const BackendClient::UserDataMap&) { ok(); }, fail);
    });
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->GenerateErrorReport(), "NotSignedIn: No player is signed in.");
    const SignInResult back = Value<SignInResult>(
        [&](auto ok, auto fail) { client_.LoginWithEmail("ANN@mail.com", "secret1", ok, fail); });
    EXPECT_EQ(back.accountId, ann.accountId);
    EXPECT_EQ(back.email, "ann@mail.com");
}

TEST_P(BackendClientTest, QueueLobbiesAndMatchServers) {
    BackendClient& ann = client_;
    // A third client on the fixture's scheduler. As a local of the test body it is destroyed
    // before the fixture's members, so the scheduler outlives it.
    BackendClient bob(scheduler_, {backend_.Url(), backend_defaults::kTitleId, {}, 15},
                      Transport());
    SignInDevice(ann, "client-device-queue-ann");
    SignInDevice(bob, "client-device-queue-bob");
    EXPECT_FALSE(Done([&](auto ok, auto fail) { bob.UpdateDisplayName("O'Bob", ok, fail); }));

    // A lobby for a friend whose name has a quote: found by the quoted filter, joined, and the
    // data the invitee writes reaches the owner.
    const Lobby created = Value<Lobby>([&](auto ok, auto fail) {
        ann.CreateLobby(2, {{"string_key1", "O'Bob"}, {"string_key2", "Ann"}}, ok, fail);
    });
    EXPECT_EQ(created.lobbyId.size(), 32u);
    const auto found = Value<std::vector<Lobby>>([&](auto ok, auto fail) {
        bob.FindLobbies("string_key1 eq " + QuoteFilterText("O'Bob"), ok, fail);
    });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].connectionString, created.connectionString);
    EXPECT_EQ(found[0].ownerEntityId, ann.EntityId());
    EXPECT_EQ(found[0].memberCount, 1);
    EXPECT_EQ(found[0].searchData.at("string_key2"), "Ann");
    // Joining takes the connection string found by the search and answers the lobby's id, which
    // the later calls use.
    EXPECT_EQ(Value<std::string>(
                  [&](auto ok, auto fail) { bob.JoinLobby(found[0].connectionString, ok, fail); }),
              created.lobbyId);
    EXPECT_FALSE(Done([&](auto ok, auto fail) {
        bob.UpdateLobby(created.lobbyId, {{"Address", "127.0.0.1"}, {"Port", "7000"}}, true, ok,
                        fail);
    }));
    const Lobby seen =
        Value<Lobby>([&](auto ok, auto fail) { ann.GetLobby(created.lobbyId, ok, fail); });
    // The members are listed in the order they came in, the creator first. Ownership has moved
    // meanwhile: the search still named Ann as the owner, and after Bob's join and update it is
    // Bob.
    EXPECT_EQ(seen.memberEntityIds, (std::vector<std::string>{ann.EntityId(), bob.EntityId()}));
    EXPECT_EQ(seen.ownerEntityId, bob.EntityId());
    EXPECT_EQ(seen.lobbyData.at("Port"), "7000");
    EXPECT_FALSE(Done([&](auto ok, auto fail) { bob.LeaveLobby(created.lobbyId, ok, fail); }));
    // Ann has not left, yet Bob gets LobbyNotFound once he is out.
    const auto full = Done([&](auto ok, auto fail) {
        bob.GetLobby(
            created.lobbyId, [ok](const Lobby&) { ok(); }, fail);
    });
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code, "LobbyNotFound");

    // Two tickets meet on one allocated server.
    std::string annTicket, bobTicket;
    // Both tickets ask for the same queue with the same values, and both are out before the
    // polling starts, because the match needs the two of them.
    for (auto [client, ticket] : {std::pair{&ann, &annTicket}, std::pair{&bob, &bobTicket}}) {
        *ticket = Value<std::string>([&](auto ok, auto fail) {
            client->CreateMatchmakingTicket({"DefaultQueue", 120, "EastUs", 100, 1000}, ok, fail);
        });
    }
    MatchmakingTicket ticket;
    // The bound counts answered polls, not time: each turn waits for its answer before the next
    // request goes out. A canceled ticket ends the test at once instead of using up the remaining
    // polls.
    for (int poll = 0; poll < 200 && ticket.status != "Matched"; ++poll) {
        ticket = Value<MatchmakingTicket>([&](auto ok, auto fail) {
            ann.GetMatchmakingTicket("DefaultQueue", annTicket, ok, fail);
        });
        ASSERT_NE(ticket.status, "Canceled");
    }
    ASSERT_EQ(ticket.status, "Matched");
    // Bob looks up the match with the id from Ann's ticket, which shows that both players belong
    // to the same match. His own ticket is never polled.
    const MatchmakingMatch match = Value<MatchmakingMatch>(
        [&](auto ok, auto fail) { bob.GetMatch("DefaultQueue", ticket.matchId, ok, fail); });
    EXPECT_EQ(match.matchId, ticket.matchId);
    EXPECT_EQ(match.memberEntityIds.size(), 2u);
    EXPECT_EQ(match.serverDetails.ipv4Address, "127.0.0.1");
    EXPECT_GT(match.serverDetails.port, 0);

    // A waiting ticket is cancelled; a server against the AI is allocated for a session.
    Value<std::string>([&](auto ok, auto fail) {
        ann.CreateMatchmakingTicket({"DefaultQueue", 120, "EastUs", 100, 1000}, ok, fail);
    });
    // The count is 1 although Ann created two tickets: the one already matched is not among those
    // cancelled.
    EXPECT_EQ(Value<int>([&](auto ok, auto fail) {
                  ann.CancelAllMatchmakingTicketsForPlayer("DefaultQueue", ok, fail);
              }),
              1);
    const MultiplayerServer server = Value<MultiplayerServer>([&](auto ok, auto fail) {
        ann.RequestMultiplayerServer("client-vs-ai-session", "default", {"EastUs"}, ok, fail);
    });
    EXPECT_EQ(server.sessionId, "client-vs-ai-session");
    EXPECT_GT(server.serverDetails.port, 0);
    // The backend refuses a build id it does not know with an error, rather than falling back to
    // "default".
    const auto unknown = Done([&](auto ok, auto fail) {
        ann.RequestMultiplayerServer(
            "another-session", "no-such-build", {}, [ok](const MultiplayerServer&) { ok(); }, fail);
    });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->code, "UnknownBuild");
}

TEST_P(BackendClientTest, AWrongSecretKeyAndAnUnreachableBackendAreErrors) {
    BackendClient guess(scheduler_, {backend_.Url(), backend_defaults::kTitleId, "WRONG", 15},
                        Transport());
    // This test has created no account, so WrongSecretKey also shows that the key is judged before
    // the account is looked up.
    const auto wrongKey = Done([&](auto ok, auto fail) {
        guess.ServerUpdateUserData("0123456789ABCDEF", {{"ProgressData", "{}"}}, ok, fail);
    });
    ASSERT_TRUE(wrongKey);
    EXPECT_EQ(wrongKey->code, "WrongSecretKey");

    // Port 1 on loopback has no listener.
    BackendClient nowhere(scheduler_, {"http://127.0.0.1:1", backend_defaults::kTitleId, {}, 5},
                          Transport());
    const auto unreachable = Done([&](auto ok, auto fail) {
        nowhere.LoginWithDeviceId(
            "d", true, [ok](const SignInResult&) { ok(); }, fail);
    });
    ASSERT_TRUE(unreachable);
    // Status 0 means that no HTTP answer came at all, which sets this apart from errors the
    // backend itself reports, such as the 409 for a taken name.
    EXPECT_EQ(unreachable->httpStatus, 0);
    EXPECT_EQ(unreachable->code, "ConnectionFailed");
    EXPECT_EQ(unreachable->message, "Couldn't connect to server");  // the same from every transport
    EXPECT_FALSE(nowhere.IsSignedIn());
}

INSTANTIATE_TEST_SUITE_P(Transports, BackendClientTest, ::testing::ValuesIn(kTransports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chess
