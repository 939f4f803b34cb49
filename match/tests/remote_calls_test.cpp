/*
 * Checks that the match's remote calls keep their numbering, byte layout and contents when sent
 * over real loopback connections. A MatchPeer stands for one process, with a Recorder on each
 * endpoint that stores the arguments of arriving calls. Tests start the server first, wait until
 * the player objects exist, send the shared Samples, pump the network until the expected totals
 * have arrived and then compare what was recorded. The last test forks a client with its own time
 * zone, so a date makes a round trip between two processes whose local clocks differ.
 */
#include "match/wire/remote_calls.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <unistd.h>

#include "platform/log/log.h"
#include "platform/net/network_layer.h"
#include "platform/net/tests/net_test_support.h"
#include "testing/process.h"

namespace chess::wire {
namespace {

using net::testing::Node;
using net::testing::PumpUntil;

// Records the arguments of every call of component C that arrives at one endpoint.
template <typename C, typename CallList = typename C::CallList>
struct Recorder;
// Unpacks the component's call tuple into Calls, so a new entry in the list gets its own storage
// and handler here without further edits.
template <typename C, typename... Calls>
struct Recorder<C, std::tuple<Calls...>> {
    // One vector per call, in the order of the call list; lookups go by kIndex, so a call's index
    // must equal its position in that list.
    std::tuple<std::vector<typename Calls::Args>...> got;

    // The handlers capture this recorder's address, so it must not be moved or copied elsewhere
    // while the endpoint can still deliver calls.
    void Attach(net::Endpoint<C>& endpoint) { (AttachOne<Calls>(endpoint), ...); }
    template <typename CallT>
    void AttachOne(net::Endpoint<C>& endpoint) {
        // The `template` keyword is needed because the endpoint's type depends on C. A call
        // without arguments still appends an empty tuple, which is why size() counts arrivals for
        // such calls too.
        endpoint.template On<CallT>([this](const net::CallContext&, const auto&... args) {
            std::get<CallT::kIndex>(got).emplace_back(args...);
        });
    }
    template <typename CallT>
    const std::vector<typename CallT::Args>& Of() const {
        return std::get<CallT::kIndex>(got);
    }
    // The trailing 0 gives the fold a value even for an empty call list. Tests wait on this sum
    // rather than on single calls.
    size_t Total() const {
        return std::apply([](const auto&... v) { return (v.size() + ... + 0); }, got);
    }
};

constexpr int32_t kHour = 3600;

// Finds midnight in two passes, since the UTC offset at midnight may differ from the offset now.
// If clocks went from +1 to +2 during the night and it is noon, the guess uses +2 and lands on
// 22:00 UTC; the offset there is +1, so the second pass gives 23:00 UTC, the real midnight. The
// result depends on the process's current TZ.
DateTime LocalMidnightToday() {
    const auto now = static_cast<int64_t>(std::time(nullptr)) * 1'000'000;
    net::CivilTime today = net::ToCivil(now, net::LocalUtcOffsetSeconds(now));
    today.hour = today.minute = today.second = today.micros = 0;
    const int64_t guess = net::FromCivil(today, net::LocalUtcOffsetSeconds(now));
    return DateTime{net::FromCivil(today, net::LocalUtcOffsetSeconds(guess))};
}

// An absent backendID and an empty one are different values; the samples pass nullopt, "" and real
// text so that each form crosses the wire.
GameEndPlayerInfo Info(int rate, std::optional<std::string> backendID) {
    GameEndPlayerInfo info;
    info.rate = rate;
    info.backendID = std::move(backendID);
    info.extraRatingInfo = {350.0, 0.06};
    info.multiplier = {LocalMidnightToday(), 4};
    info.battlePassPoints = 37;
    info.wins = 12;
    info.losses = 9;
    return info;
}

// Eight pieces against three in the black squad, so a squad's length has to travel with it; the
// mixed order makes a reordering visible.
const Squad kWhiteSquad{PieceType::Rook, PieceType::Knight, PieceType::Bishop, PieceType::Queen,
                        PieceType::King, PieceType::Dragon, PieceType::Spy,    PieceType::Rook};
const Squad kBlackSquad{PieceType::King, PieceType::Bomber, PieceType::Pawn};

// The calls every test process sends: one of each, with values that show their fields apart.
struct Samples {
    // Each Args is a tuple in the call's parameter order, which std::apply later spreads into
    // Send.
    ai::DoRandomMove::Args randomMove{GameColor::Black};
    board::BothPlayersConnected::Args bothConnected{kWhiteSquad, kBlackSquad, 8, 8};
    board::MakeObserverMove::Args observerMove{GameColor::White, 1, 2, 3, 4, 99};
    game_manager::AdjustTimeAfterPause::Args adjust{25, GameColor::White};
    game_manager::MakeServerMove::Args serverMove{6, 7, 5, 7, 42};
    // The negative last value shows that the sign survives the trip.
    game_manager::GameEnd::Args gameEnd{GameColor::Neither, GameEndReason::Draw, -123456};
    scene_manager::RefreshTimeUI::Args refresh{9, 60, 10, 58};
    scene_manager::GameEnd::Args sceneGameEnd{GameColor::Black, GameEndReason::KingIsDefeated,
                                              Info(1510, "white-id"), Info(1490, "")};
    // Tests read this tuple by position: 4 is the null string, 5 the white squad, 6 the empty
    // squad and 10 the player info. A parameter added or moved in the call shifts those numbers.
    player::InitializeOnServer::Args init{NullableString{"Ann"},
                                          2200,
                                          false,
                                          true,
                                          NullableString{},
                                          kWhiteSquad,
                                          Squad{},
                                          kBlackSquad,
                                          310,
                                          0,
                                          Info(1500, std::nullopt),
                                          TutorialStage::TutorialPassed};
    // The name here is empty but not null, unlike the null string in `init`, so the two must stay
    // distinct on arrival.
    player::InitializeInitInfoOnObserver::Args initInfo{GameColor::White, NullableString{""}, 1500,
                                                        TutorialStage::Stage8x8, true};
};

// One process of the match: the four scene objects and a player endpoint on every player object.
struct MatchPeer {
    // Declared before `scene`, because members are built in declaration order and the scene
    // endpoints are added to this node's network layer.
    Node node;
    SceneEndpoints scene;
    Recorder<ai::Calls> ai;
    Recorder<board::Calls> board;
    Recorder<game_manager::Calls> gameManager;
    Recorder<scene_manager::Calls> sceneManager;
    Recorder<player::Calls> players;  // all player objects together

    MatchPeer() : scene(AddSceneEndpoints(node.net)) {
        ai.Attach(scene.ai);
        board.Attach(scene.board);
        gameManager.Attach(scene.gameManager);
        sceneManager.Attach(scene.sceneManager);
        // Installed in the constructor so that it is in place before a test starts the server or
        // client, and player objects created after that get a recorded endpoint.
        node.net.SetPlayerFactory(
            [this](net::NetObject& o) { players.Attach(o.Add<player::Calls>()); });
    }
    net::NetworkLayer& net() { return node.net; }
    // Only valid once this process's own player object has arrived, so callers pump for the player
    // objects first. Find is dereferenced unchecked, relying on the factory having added the
    // endpoint.
    net::Endpoint<player::Calls>& OwnPlayer() {
        for (net::NetObject* p : net().PlayerObjects())
            if (p->IsOwnedHere())
                return *p->Find<player::Calls>();
        throw std::logic_error("no own player object");
    }
};

// Sends seven game manager calls and one player call; with two clients the server therefore
// expects 14 and 2. Changing the number of calls here means changing those totals.
void SendEveryServerCall(MatchPeer& client, const Samples& s) {
    EXPECT_TRUE(client.scene.gameManager.Send<game_manager::StartBoardGenerating>());
    EXPECT_TRUE(client.scene.gameManager.Send<game_manager::CheckAIForMoveRpc>());
    std::apply(
        [&](auto... a) { client.scene.gameManager.Send<game_manager::AdjustTimeAfterPause>(a...); },
        s.adjust);
    std::apply(
        [&](auto... a) { client.scene.gameManager.Send<game_manager::MakeServerMove>(a...); },
        s.serverMove);
    EXPECT_TRUE(client.scene.gameManager.Send<game_manager::OfferDrawServer>());
    EXPECT_TRUE(client.scene.gameManager.Send<game_manager::MakeDefaultDrawStatusServer>());
    std::apply([&](auto... a) { client.scene.gameManager.Send<game_manager::GameEnd>(a...); },
               s.gameEnd);
    std::apply([&](const auto&... a) { client.OwnPlayer().Send<player::InitializeOnServer>(a...); },
               s.init);
}

// The player calls go out once per player object, two calls each, so with two players every client
// records four of them.
void SendEveryObserverCall(MatchPeer& server, const Samples& s) {
    std::apply([&](auto... a) { server.scene.ai.Send<ai::DoRandomMove>(a...); }, s.randomMove);
    EXPECT_TRUE(server.scene.ai.Send<ai::DoAIMoveLikeHuman>());
    std::apply(
        [&](const auto&... a) { server.scene.board.Send<board::BothPlayersConnected>(a...); },
        s.bothConnected);
    std::apply([&](auto... a) { server.scene.board.Send<board::MakeObserverMove>(a...); },
               s.observerMove);
    std::apply(
        [&](auto... a) { server.scene.sceneManager.Send<scene_manager::RefreshTimeUI>(a...); },
        s.refresh);
    EXPECT_TRUE(server.scene.sceneManager.Send<scene_manager::OfferDrawObserver>());
    EXPECT_TRUE(server.scene.sceneManager.Send<scene_manager::MakeDefaultDrawStatusObserver>());
    std::apply(
        [&](const auto&... a) { server.scene.sceneManager.Send<scene_manager::GameEnd>(a...); },
        s.sceneGameEnd);
    // Each object has its own endpoint, so the same arguments arrive once for each player.
    for (net::NetObject* p : server.net().PlayerObjects()) {
        auto& endpoint = *p->Find<player::Calls>();
        std::apply(
            [&](const auto&... a) { endpoint.Send<player::InitializeInitInfoOnObserver>(a...); },
            s.initInfo);
        EXPECT_TRUE(endpoint.Send<player::StartSyncCheckObserver>());
    }
}

// The numbers are written out rather than derived, so that inserting, removing or reordering a
// call in a table fails here.
TEST(RemoteCalls, TablesKeepTheProtocolsIndexesAndDirections) {
    EXPECT_EQ(ai::Calls::kCallCount, 2u);
    EXPECT_EQ(board::Calls::kCallCount, 2u);
    EXPECT_EQ(game_manager::Calls::kCallCount, 7u);
    EXPECT_EQ(scene_manager::Calls::kCallCount, 8u);
    EXPECT_EQ(player::Calls::kCallCount, 5u);
    EXPECT_EQ(scene_manager::ResumeMatchObserver::kIndex, 5);
    EXPECT_EQ(scene_manager::PlayerBackObserver::kIndex, 7);
    EXPECT_EQ(player::ReclaimSeat::kIndex, 4);
    EXPECT_EQ(player::ReclaimSeat::kDirection, Direction::Server);
    EXPECT_EQ(game_manager::MakeServerMove::kIndex, 3);
    EXPECT_EQ(game_manager::GameEnd::kIndex, 6);
    EXPECT_EQ(scene_manager::GameEnd::kIndex, 3);
    EXPECT_EQ(player::InitializeInitInfoOnObserver::kIndex, 1);
    // These two components each send in a single direction, so the loops cover the whole table;
    // the player's table mixes directions and is checked call by call.
    for (size_t i = 0; i < game_manager::Calls::kCallCount; ++i)
        EXPECT_EQ(game_manager::Calls::CallDirection(i), Direction::Server);
    for (size_t i = 0; i < scene_manager::Calls::kCallCount; ++i)
        EXPECT_EQ(scene_manager::Calls::CallDirection(i), Direction::Observer);
    EXPECT_EQ(player::Calls::CallDirection(0), Direction::Server);
    EXPECT_EQ(player::Calls::CallDirection(1), Direction::Observer);
}

// GameEndPlayerInfo's bytes, field by field: rate, backendID, deviation, volatility, recharge
// date (instant and offset), multiplier, points, wins, losses.
TEST(RemoteCalls, GameEndPlayerInfoTravelsFieldByFieldInOrder) {
    GameEndPlayerInfo info;
    info.rate = 1;
    info.backendID = "b";
    info.extraRatingInfo = {2.0, 3.0};
    info.multiplier = {DateTime{0}, 4};
    info.battlePassPoints = 5;
    info.wins = 6;
    info.losses = 7;
    net::WireWriter w;
    net::Codec<GameEndPlayerInfo>::Write(w, info);
    const auto& b = w.Data();
    // 53 bytes in all, and an ASSERT because the reads below index up to byte 49. The fields start
    // at 0 (rate), 4 (backendID), 9, 17, 25 (date), 37, 41, 45 and 49.
    ASSERT_EQ(b.size(), 4u + 5u + 8u + 8u + 12u + 4u * 4u);
    // The value sits in the first of its four bytes, so integers are written lowest byte first;
    // the doubles' top bytes likewise come last.
    EXPECT_EQ(b[0], 1);
    // Four bytes precede the text within the five that backendID takes.
    EXPECT_EQ(b[8], 'b');
    EXPECT_EQ(b[9 + 7], 0x40);   // 2.0's top byte
    EXPECT_EQ(b[17 + 7], 0x40);  // 3.0's top byte
    EXPECT_EQ(b[37], 4);
    EXPECT_EQ(b[41], 5);
    EXPECT_EQ(b[45], 6);
    EXPECT_EQ(b[49], 7);
}

TEST(RemoteCalls, AServerAndTwoClientsExchangeEveryCall) {
    MatchPeer server, white, black;
    const Samples s;
    // Port 0 lets the system pick a free port, which the clients then read from ServerPort().
    ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
    white.net().StartClient("127.0.0.1", server.net().ServerPort());
    black.net().StartClient("127.0.0.1", server.net().ServerPort());
    auto all = {&server.net(), &white.net(), &black.net()};
    // Both clients must know both player objects before anything is sent: OwnPlayer throws without
    // one, and the observer calls are counted per object.
    ASSERT_TRUE(PumpUntil(all, [&] {
        return white.net().PlayerObjects().size() == 2 && black.net().PlayerObjects().size() == 2;
    }));

    SendEveryServerCall(white, s);
    SendEveryServerCall(black, s);
    SendEveryObserverCall(server, s);
    // Server: 7 calls from each of 2 clients make 14, plus one player call from each. Clients: 2
    // calls on each of 2 player objects make 4.
    ASSERT_TRUE(PumpUntil(all, [&] {
        return server.gameManager.Total() == 14 && server.players.Total() == 2 &&
               white.players.Total() == 4 && black.players.Total() == 4 &&
               black.sceneManager.Total() == 4;
    }));

    // Server calls arrive only at the server, each as sent.
    EXPECT_EQ(server.gameManager.Of<game_manager::MakeServerMove>(),
              (std::vector{s.serverMove, s.serverMove}));
    // Both clients send identical samples, so either entry may be checked whichever client's call
    // came first.
    EXPECT_EQ(server.gameManager.Of<game_manager::AdjustTimeAfterPause>()[1], s.adjust);
    EXPECT_EQ(server.gameManager.Of<game_manager::GameEnd>()[0], s.gameEnd);
    EXPECT_EQ(server.gameManager.Of<game_manager::StartBoardGenerating>().size(), 2u);
    const auto& init = server.players.Of<player::InitializeOnServer>().at(0);
    EXPECT_EQ(init, s.init);
    EXPECT_FALSE(std::get<4>(init).has_value()) << "a null session id arrives null";
    EXPECT_TRUE(std::get<6>(init).empty()) << "an empty AI squad arrives empty";
    EXPECT_EQ(std::get<5>(init), kWhiteSquad) << "the squad keeps its order";
    const GameEndPlayerInfo& info = std::get<10>(init);
    // Compares bit patterns, so that even the smallest rounding would show; 0.06 has no exact
    // binary form.
    EXPECT_EQ(std::bit_cast<uint64_t>(info.extraRatingInfo.ratingDeviation),
              std::bit_cast<uint64_t>(350.0));
    EXPECT_EQ(std::bit_cast<uint64_t>(info.extraRatingInfo.volatility),
              std::bit_cast<uint64_t>(0.06));
    EXPECT_EQ(info.multiplier.rechargeDate, LocalMidnightToday());
    EXPECT_EQ(white.gameManager.Total() + black.gameManager.Total(), 0u);

    // Observer calls arrive at both clients, the one that moved included, and not the server.
    for (MatchPeer* client : {&white, &black}) {
        // Comparing whole vectors checks the count as well as the values: a duplicate delivery
        // would fail.
        EXPECT_EQ(client->ai.Of<ai::DoRandomMove>(), std::vector{s.randomMove});
        EXPECT_EQ(client->ai.Of<ai::DoAIMoveLikeHuman>().size(), 1u);
        EXPECT_EQ(client->board.Of<board::BothPlayersConnected>(), std::vector{s.bothConnected});
        EXPECT_EQ(client->board.Of<board::MakeObserverMove>(), std::vector{s.observerMove});
        EXPECT_EQ(client->sceneManager.Of<scene_manager::RefreshTimeUI>(), std::vector{s.refresh});
        EXPECT_EQ(client->sceneManager.Of<scene_manager::GameEnd>(), std::vector{s.sceneGameEnd});
        EXPECT_EQ(client->players.Of<player::InitializeInitInfoOnObserver>(),
                  (std::vector{s.initInfo, s.initInfo}));
        EXPECT_EQ(client->players.Of<player::StartSyncCheckObserver>().size(), 2u);
    }
    EXPECT_EQ(server.ai.Total() + server.board.Total() + server.sceneManager.Total(), 0u);
}

// The recharge date leaves the server as its local midnight, goes to a client in another zone
// (a child process with its own TZ) and comes back: the server sees that same midnight.
TEST(RemoteCalls, ARechargeDateComesBackAsTheServersMidnightAcrossZones) {
    const char* saved = std::getenv("TZ");
    // Copied because the setenv below may invalidate the pointer from getenv; later `saved` only
    // tells whether TZ was set at all.
    const std::string previous = saved ? saved : "";
    // POSIX zone strings count hours west of UTC, so -9 means nine hours ahead of it.
    setenv("TZ", "XST-9", 1);
    tzset();
    {
        MatchPeer server;
        ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
        const uint16_t port = server.net().ServerPort();
        // Built after the zone change and before the fork, so its midnight belongs to the server's
        // zone.
        const GameEndPlayerInfo sent = Info(1500, "id");
        // Forked once the server is listening, so the child already has the port. The child leaves
        // through _exit on its normal paths, which skips the destructors of its inherited copy of
        // the server and the rest of the test run.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Five hours west of UTC: echo the record back and check its own view of it.
            setenv("TZ", "YST+5", 1);
            tzset();
            log::SetSink([](std::string_view) {});
            MatchPeer client;
            client.net().StartClient("127.0.0.1", port);
            const bool got = PumpUntil({&client.net()}, [&] {
                return client.sceneManager.Of<scene_manager::GameEnd>().size() == 1;
            });
            if (!got)
                _exit(2);
            // Element 2 is the first of the two player infos; the server sends the same record in
            // both places.
            const GameEndPlayerInfo back =
                std::get<2>(client.sceneManager.Of<scene_manager::GameEnd>()[0]);
            const int64_t instant = back.multiplier.rechargeDate.unixMicros;
            const net::CivilTime seen = net::ToCivil(instant, net::LocalUtcOffsetSeconds(instant));
            // Midnight at UTC+9 is 15:00 UTC the day before, which is 10:00 at UTC-5. Neither zone
            // string has a summer time, so this holds all year.
            if (seen.hour != 10 || net::LocalUtcOffsetSeconds(instant) != -5 * kHour)
                _exit(3);
            // The other samples are filled in the child's zone; only the received record at
            // position 10 matters to the server.
            Samples s;
            std::get<10>(s.init) = back;
            std::apply(
                [&](const auto&... a) {
                    client.OwnPlayer().Send<player::InitializeOnServer>(a...);
                },
                s.init);
            // Serve until the server, having read the record, closes the match.
            PumpUntil({&client.net()}, [&] { return !client.net().IsClient(); });
            _exit(0);
        }
        // The client's player object shows that it has joined; the call is sent only after that.
        ASSERT_TRUE(
            PumpUntil({&server.net()}, [&] { return server.net().PlayerObjects().size() == 1; }));
        server.scene.sceneManager.Send<scene_manager::GameEnd>(GameColor::White,
                                                               GameEndReason::Resign, sent, sent);
        ASSERT_TRUE(PumpUntil({&server.net()}, [&] { return server.players.Total() == 1; }));
        const GameEndPlayerInfo back =
            std::get<10>(server.players.Of<player::InitializeOnServer>()[0]);
        const int64_t instant = back.multiplier.rechargeDate.unixMicros;
        const net::CivilTime seen = net::ToCivil(instant, net::LocalUtcOffsetSeconds(instant));
        // Equality covers the whole record, while the hour and minute confirm that the instant
        // still reads as midnight in the server's zone.
        EXPECT_EQ(back, sent);
        EXPECT_EQ(seen.hour, 0);
        EXPECT_EQ(seen.minute, 0);
        // Has to come before the wait below, since the child keeps pumping until its connection
        // closes. Its exit status is 2 if the call never came, 3 if its local view of the date was
        // wrong, and 0 otherwise.
        server.net().StopServer();
        // -1: it crashed, or hung and was killed.
        EXPECT_EQ(chess::testing::WaitFor(child, 60), 0);
    }
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the restored TZ take effect for later tests. An unset TZ was removed rather than set
    // to "", as the two can select different zones.
    tzset();
}

}  // namespace
}  // namespace chess::wire
