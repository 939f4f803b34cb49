/*
 * Runs whole NetworkLayer instances against each other inside one process, over loopback sockets
 * or within a layer that is server and client at once. Each Peer bundles a layer with one scene
 * object and a player factory, and its handlers only record what arrives, so a test sends, pumps
 * the layers until a condition holds, and then compares the records. Nothing is delivered unless a
 * layer is serviced, which is also how a test makes a peer go silent. Later tests skip the typed
 * senders and feed raw bytes, first through Deliver and then through a plain ENet host.
 */
#include "platform/net/network_layer.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/log/log.h"
#include "platform/net/endpoint.h"
#include "platform/net/tests/net_test_support.h"

namespace chess::net {
namespace {

using testing::Node;
using testing::PumpUntil;

using Tell = Call<0, "Tell", Direction::Server, NullableString>;
using Announce = Call<1, "Announce", Direction::Observer, int32_t>;
using Weigh = Call<2, "Weigh", Direction::Server, double, bool>;
using TableCalls = Component<"Table", 3, Tell, Announce, Weigh>;
using Claim = Call<0, "Claim", Direction::Server, int32_t>;
using Confirm = Call<1, "Confirm", Direction::Observer, NullableString>;
using SeatCalls = Component<"Seat", 4, Claim, Confirm>;

// Scene objects are not spawned over the network: each Peer adds its own under this same id, and
// that shared id is how a call finds its counterpart.
constexpr ObjectId kTable = 1;

// Follows a player object's life in each role.
struct SeatLife : NetBehaviour {
    // These point at counters of the Peer whose factory built the object. They have no default
    // value, so the factory fills in all four before it hands the behaviour over.
    int* startedServer;
    int* startedClient;
    int* stoppedServer;
    int* stoppedClient;
    void OnStartServer() override { ++*startedServer; }
    void OnStartClient() override { ++*startedClient; }
    void OnStopServer() override { ++*stoppedServer; }
    void OnStopClient() override { ++*stoppedClient; }
};

// One test process: a table scene object and a player factory that records what it sees.
struct Peer {
    Node node;
    Endpoint<TableCalls>* table = nullptr;
    std::vector<std::string> told;
    // Runs parallel to told: the Tell handler appends to both, so entry i of each belongs to the
    // same call.
    std::vector<ConnectionId> tellers;
    std::vector<int32_t> announced;
    std::vector<std::pair<ConnectionId, bool>> claims;  // sender, sender owns the seat
    std::vector<NullableString> confirms;
    int startedServer = 0, startedClient = 0, stoppedServer = 0, stoppedClient = 0;
    int accepted = 0, stopped = 0, connected = 0, clientStops = 0;
    // Declared last and therefore destroyed first, so the callbacks that capture this Peer are
    // released before its counters and its node go.
    std::vector<Subscription> subscriptions;

    Peer() {
        table = &node.net.AddSceneObject(kTable).Add<TableCalls>();
        // A null text is recorded as "<null>" so that the tests can tell it from an empty one.
        table->On<Tell>([this](const CallContext& ctx, const NullableString& text) {
            told.push_back(text ? *text : "<null>");
            tellers.push_back(ctx.sender);
        });
        table->On<Announce>([this](int32_t n) { announced.push_back(n); });
        // The factory runs wherever a player object comes to exist, on the server and on each
        // client that is told of it. Calls name their component by number, so both ends must add
        // the same ones.
        node.net.SetPlayerFactory([this](NetObject& object) {
            auto& seat = object.Add<SeatCalls>();
            seat.On<Claim>([this](const CallContext& ctx, int32_t) {
                claims.emplace_back(ctx.sender, ctx.senderOwnsObject);
            });
            seat.On<Confirm>([this](const NullableString& text) { confirms.push_back(text); });
            auto life = std::make_unique<SeatLife>();
            life->startedServer = &startedServer;
            life->startedClient = &startedClient;
            life->stoppedServer = &stoppedServer;
            life->stoppedClient = &stoppedClient;
            object.AddBehaviour(std::move(life));
        });
        subscriptions.push_back(
            node.net.connectionAccepted.Subscribe([this](ConnectionId) { ++accepted; }));
        subscriptions.push_back(
            node.net.connectionStopped.Subscribe([this](ConnectionId) { ++stopped; }));
        subscriptions.push_back(node.net.clientConnected.Subscribe([this] { ++connected; }));
        subscriptions.push_back(node.net.clientStopped.Subscribe([this] { ++clientStops; }));
    }

    NetworkLayer& net() { return node.net; }
    // Returns the player object that belongs to this process's own client, or null while there is
    // none, so callers wait for the spawn first.
    NetObject* OwnSeat() {
        for (NetObject* p : net().PlayerObjects())
            if (p->IsOwnedHere())
                return p;
        return nullptr;
    }
};

TEST(NetworkLayer, ReadyIsRaisedOnTheFirstFrame) {
    Node node;
    int ready = 0;
    auto sub = node.net.ready.Subscribe([&] { ++ready; });
    EXPECT_EQ(ready, 0);
    // Subscribing raises nothing by itself; the first frame does, and the second frame shows that
    // it happens only once.
    node.scheduler.RunFrame();
    node.scheduler.RunFrame();
    EXPECT_EQ(ready, 1);
}

TEST(NetworkLayer, AServerAndTwoClientsExchangeCalls) {
    log::LogCapture logs;
    Peer server, a, b;
    // Port 0 lets the system choose a free port, which keeps tests from colliding; ServerPort then
    // reports the real one for the clients.
    ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
    const uint16_t port = server.net().ServerPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(a.net().StartClient("127.0.0.1", port));
    ASSERT_TRUE(b.net().StartClient("127.0.0.1", port));
    // This deduces an initializer_list, whose backing array lives as long as the variable, so it
    // can be passed to PumpUntil repeatedly.
    auto all = {&server.net(), &a.net(), &b.net()};
    // Waiting for two objects on both clients covers the late case as well: whoever joined first
    // must still hear of the second player.
    ASSERT_TRUE(PumpUntil(all, [&] {
        return a.net().PlayerObjects().size() == 2 && b.net().PlayerObjects().size() == 2;
    }));
    EXPECT_EQ(server.accepted, 2);
    EXPECT_EQ(a.connected + b.connected, 2);
    EXPECT_EQ(server.startedServer, 2);
    // Two clients each start two objects, their own and the other's, which makes 4; the server
    // starts each of the two once.
    EXPECT_EQ(a.startedClient + b.startedClient, 4);
    // Each client owns exactly one player object, its own, known by the same id everywhere.
    ASSERT_NE(a.OwnSeat(), nullptr);
    ASSERT_NE(b.OwnSeat(), nullptr);
    EXPECT_NE(a.OwnSeat()->Id(), b.OwnSeat()->Id());
    EXPECT_NE(b.net().FindObject(a.OwnSeat()->Id()), nullptr);
    EXPECT_FALSE(b.net().FindObject(a.OwnSeat()->Id())->IsOwnedHere());

    // Server calls: a null text stays null, an empty one empty; sending runs nothing here.
    EXPECT_TRUE(a.table->Send<Tell>(NullableString{}));
    EXPECT_TRUE(b.table->Send<Tell>(NullableString{""}));
    EXPECT_TRUE(a.table->Send<Tell>(NullableString{"third"}));
    // No layer has been serviced since the sends, and a server call runs on the server, so the
    // sender's own record stays empty.
    EXPECT_TRUE(a.told.empty());
    ASSERT_TRUE(PumpUntil(all, [&] { return server.told.size() == 3; }));
    // Each client's calls arrive in the order it sent them.
    std::map<ConnectionId, std::vector<std::string>> byTeller;
    for (size_t i = 0; i < server.told.size(); ++i)
        byTeller[server.tellers[i]].push_back(server.told[i]);
    ASSERT_EQ(byTeller.size(), 2u);
    std::vector<std::vector<std::string>> perClient;
    for (auto& [teller, texts] : byTeller)
        perClient.push_back(texts);
    // Which client got the lower connection id is not fixed, so the groups are sorted before
    // comparing. The empty text sorts ahead of "<null>", which puts b's single call first.
    std::sort(perClient.begin(), perClient.end());
    EXPECT_EQ(perClient, (std::vector<std::vector<std::string>>{{""}, {"<null>", "third"}}));

    // Server calls on a player object, from its owner and from the other client.
    a.OwnSeat()->Find<SeatCalls>()->Send<Claim>(1);
    b.net().FindObject(a.OwnSeat()->Id())->Find<SeatCalls>()->Send<Claim>(2);
    ASSERT_TRUE(PumpUntil(all, [&] { return server.claims.size() == 2; }));
    EXPECT_EQ(
        std::count_if(server.claims.begin(), server.claims.end(), [](auto& c) { return c.second; }),
        1);

    // Observer calls reach every client in order, and not the server.
    for (int32_t n : {5, 6, 7})
        EXPECT_TRUE(server.table->Send<Announce>(n));
    ASSERT_TRUE(PumpUntil(all, [&] { return a.announced.size() == 3 && b.announced.size() == 3; }));
    EXPECT_EQ(a.announced, (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(b.announced, a.announced);
    EXPECT_TRUE(server.announced.empty());

    // The wrong role is refused with the layer's warning, and nothing travels.
    EXPECT_FALSE(a.table->Send<Announce>(99));
    EXPECT_TRUE(logs.Contains("Observer call Table.Announce refused: no server is running"));
    EXPECT_FALSE(server.table->Send<Tell>(NullableString{"x"}));
    EXPECT_TRUE(logs.Contains("Server call Table.Tell refused: no client is running"));
    // The name passed here only labels the warning: TableCalls declares no Deal or Score, so the
    // same guard also covers operations that are not calls.
    EXPECT_FALSE(server.net().RequireClient("Table.Deal"));
    EXPECT_TRUE(logs.Contains("Client operation Table.Deal refused: no client is running"));
    EXPECT_FALSE(a.net().RequireServer("Table.Score"));
    EXPECT_TRUE(logs.Contains("Server operation Table.Score refused: no server is running"));
    // This valid call flushes out anything that leaked. After 5, 6 and 7 it must be the fourth
    // value, so neither the 99 nor the "x" can have travelled before it.
    server.table->Send<Announce>(8);
    ASSERT_TRUE(PumpUntil(all, [&] { return b.announced.size() == 4; }));
    EXPECT_EQ(b.announced.back(), 8);
    EXPECT_TRUE(server.told.size() == 3 && a.announced.size() == 4);
}

TEST(NetworkLayer, AProcessThatIsBothDeliversObserverCallsToItsOwnClient) {
    Peer host, remote;
    ASSERT_TRUE(host.net().StartServer("127.0.0.1", 0));
    // The client joins the server of its own layer, so it gets the fixed id kLocalConnection and
    // its calls need only this layer's Service to arrive.
    ASSERT_TRUE(host.net().StartClient("localhost", host.net().ServerPort()));
    EXPECT_TRUE(host.net().IsServer() && host.net().IsClient());
    auto all = {&host.net(), &remote.net()};
    ASSERT_TRUE(PumpUntil(all, [&] { return host.startedClient == 1; }));
    // One shared player object: started in both roles, owned by the client inside the server.
    ASSERT_EQ(host.net().PlayerObjects().size(), 1u);
    NetObject* own = host.OwnSeat();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Owner(), kLocalConnection);
    EXPECT_EQ(host.startedServer, 1);

    // Neither kind runs at the moment of sending; each runs once where it is delivered.
    host.table->Send<Announce>(4);
    host.table->Send<Tell>(NullableString{"mine"});
    EXPECT_TRUE(host.announced.empty());
    EXPECT_TRUE(host.told.empty());
    host.net().Service();
    EXPECT_EQ(host.announced, (std::vector<int32_t>{4}));
    EXPECT_EQ(host.told, (std::vector<std::string>{"mine"}));
    EXPECT_EQ(host.tellers, (std::vector<ConnectionId>{kLocalConnection}));
    own->Find<SeatCalls>()->Send<Claim>(3);
    host.net().Service();
    // The local client counts as the owner of its seat in the same way as a remote one, so
    // handlers need no special case for it.
    EXPECT_EQ(host.claims, (std::vector<std::pair<ConnectionId, bool>>{{kLocalConnection, true}}));

    // A second player joins over the network and both see both.
    ASSERT_TRUE(remote.net().StartClient("127.0.0.1", host.net().ServerPort()));
    ASSERT_TRUE(PumpUntil(all, [&] {
        return remote.net().PlayerObjects().size() == 2 && host.net().PlayerObjects().size() == 2;
    }));
    // The remote player's object starts in the client role here too, which brings the count from 1
    // to 2.
    EXPECT_EQ(host.startedClient, 2);
    // A call on a player object finds the same object on the other side by its id, so both clients
    // record it, the remote one and the one inside the server.
    host.OwnSeat()->Find<SeatCalls>()->Send<Confirm>(NullableString{"seated"});
    ASSERT_TRUE(
        PumpUntil(all, [&] { return remote.confirms.size() == 1 && host.confirms.size() == 1; }));
    EXPECT_EQ(remote.confirms[0], "seated");

    // Stopping the server stops its client too, and every object in both roles.
    host.net().StopServer();
    EXPECT_FALSE(host.net().IsClient());
    // Two objects existed, the host's own and the remote player's, and each held both roles here,
    // hence 2 and 2. The counts are already complete when StopServer returns, without another
    // Service.
    EXPECT_EQ(host.stoppedServer, 2);
    EXPECT_EQ(host.stoppedClient, 2);
    EXPECT_TRUE(host.net().PlayerObjects().empty());
    ASSERT_TRUE(PumpUntil(all, [&] { return remote.clientStops == 1; }));
}

// The client inside a server leaves while the server goes on: its object stops in both roles
// there and on the remote client, and it can no longer make server calls.
TEST(NetworkLayer, TheClientInsideAServerCanLeaveAlone) {
    log::LogCapture logs;
    Peer host, remote;
    ASSERT_TRUE(host.net().StartServer("127.0.0.1", 0));
    host.net().StartClient("localhost", host.net().ServerPort());
    remote.net().StartClient("127.0.0.1", host.net().ServerPort());
    auto all = {&host.net(), &remote.net()};
    ASSERT_TRUE(PumpUntil(all, [&] { return remote.net().PlayerObjects().size() == 2; }));
    host.net().StopClient();
    // The local client is reported through connectionStopped like any other connection, so server
    // code sees it leave.
    EXPECT_EQ(host.stopped, 1);
    EXPECT_EQ(host.stoppedServer, 1);
    // The client role ends for both objects, but the server role only for the leaver's own. The
    // remote player's object therefore stays in the list, now as a server object only.
    EXPECT_EQ(host.stoppedClient, 2);
    EXPECT_TRUE(host.net().IsServer());
    EXPECT_EQ(host.net().PlayerObjects().size(), 1u);
    ASSERT_TRUE(PumpUntil(all, [&] { return remote.stoppedClient == 1; }));
    EXPECT_EQ(remote.net().PlayerObjects().size(), 1u);
    EXPECT_FALSE(host.table->Send<Tell>(NullableString{"late"}));
    EXPECT_TRUE(logs.Contains("Server call Table.Tell refused: no client is running"));
    // An observer call still reaches the remote client, while the host records nothing because no
    // client runs there any more.
    host.table->Send<Announce>(1);
    ASSERT_TRUE(PumpUntil(all, [&] { return remote.announced.size() == 1; }));
    EXPECT_TRUE(host.announced.empty());
}

TEST(NetworkLayer, AClientThatLeavesIsNoticedOnBothSides) {
    Peer server, a, b;
    ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
    a.net().StartClient("127.0.0.1", server.net().ServerPort());
    b.net().StartClient("127.0.0.1", server.net().ServerPort());
    auto all = {&server.net(), &a.net(), &b.net()};
    ASSERT_TRUE(PumpUntil(all, [&] {
        return a.net().PlayerObjects().size() == 2 && b.net().PlayerObjects().size() == 2;
    }));
    b.net().StopClient();
    // StopClient raises its event and stops the objects before it returns; the others learn of it
    // only by being pumped.
    EXPECT_EQ(b.clientStops, 1);
    EXPECT_EQ(b.stoppedClient, 2);  // its own object and the other's stop on its side
    ASSERT_TRUE(PumpUntil(all, [&] { return server.stopped == 1 && a.stoppedClient == 1; }));
    EXPECT_EQ(server.stoppedServer, 1);
    EXPECT_EQ(server.net().PlayerObjects().size(), 1u);
    // What is left on a is its own seat; the object of the client that left was removed on the
    // server's word.
    EXPECT_EQ(a.net().PlayerObjects().size(), 1u);
    EXPECT_NE(a.OwnSeat(), nullptr);
}

TEST(NetworkLayer, APeerThatStopsAnsweringIsNoticed) {
    log::LogCapture logs;
    {
        // The client goes silent: the server drops it after its timeout.
        Peer server, silent;
        ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
        silent.net().StartClient("127.0.0.1", server.net().ServerPort());
        ASSERT_TRUE(PumpUntil({&server.net(), &silent.net()},
                              [&] { return silent.net().PlayerObjects().size() == 1; }));
        // Only the server is pumped from here on, so the other process answers no pings although
        // its socket is still open. QuickSettings puts the timeout between 300 and 600 ms, far
        // inside the 20 s bound of PumpUntil.
        ASSERT_TRUE(PumpUntil({&server.net()}, [&] { return server.stopped == 1; }));
        EXPECT_EQ(server.stoppedServer, 1);
    }
    {
        // The server goes silent: the client notices and stops its objects.
        Peer server, client;
        ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
        client.net().StartClient("127.0.0.1", server.net().ServerPort());
        ASSERT_TRUE(PumpUntil({&server.net(), &client.net()},
                              [&] { return client.net().PlayerObjects().size() == 1; }));
        // The same with the roles swapped: the server is no longer serviced, and the client has to
        // find out from its own timeout.
        ASSERT_TRUE(PumpUntil({&client.net()}, [&] { return client.clientStops == 1; }));
        EXPECT_EQ(client.stoppedClient, 1);
        EXPECT_FALSE(client.net().IsClient());
    }
    EXPECT_TRUE(logs.Contains("Client connection stopped"));
}

TEST(NetworkLayer, AConnectionNobodyAnswersFails) {
    log::LogCapture logs;
    Peer listener, client;
    // Starting and stopping a server yields a port number that was free a moment ago, so nothing
    // is expected to answer on it.
    ASSERT_TRUE(listener.net().StartServer("127.0.0.1", 0));
    const uint16_t port = listener.net().ServerPort();
    listener.net().StopServer();
    // True only means that the attempt has begun; the outcome comes later, as clientConnected or
    // clientStopped.
    ASSERT_TRUE(client.net().StartClient("127.0.0.1", port));
    EXPECT_TRUE(client.net().IsClientConnecting());
    client.net().Service();
    // The connect timeout runs on the scheduler's manual clock, so the test can stop 0.01 s short
    // of it, see nothing happen, and then step onto it exactly.
    client.node.scheduler.AdvanceBy(client.node.clock,
                                    client.net().Settings().connectTimeoutSeconds - 0.01);
    EXPECT_EQ(client.clientStops, 0);
    client.node.scheduler.AdvanceBy(client.node.clock, 0.01);
    EXPECT_EQ(client.clientStops, 1);
    EXPECT_FALSE(client.net().IsClientConnecting());
    EXPECT_EQ(client.connected, 0);
    // The failure is logged exactly once.
    EXPECT_EQ(logs.Count("Could not connect to 127.0.0.1:" + std::to_string(port)), 1u);
    // ENet's own give-up, later, finds nothing left to stop.
    client.node.scheduler.AdvanceBy(client.node.clock, 10);
    client.net().Service();
    EXPECT_EQ(client.clientStops, 1);
}

// Bytes no well-behaved peer sends, fed to a process that is both server and client.
TEST(NetworkLayer, MalformedMessagesAreDroppedWithALogLine) {
    Peer host;
    ASSERT_TRUE(host.net().StartServer("127.0.0.1", 0));
    host.net().StartClient("localhost", 0);
    host.net().Service();
    // The local client's seat exists after a single Service, and its id is needed below for a
    // spawn that repeats an existing object.
    const ObjectId seat = host.OwnSeat()->Id();
    // Builds a valid header and then appends the argument bytes untouched, so a case can carry
    // arguments that the typed Send would never produce.
    auto call = [](ObjectId object, uint8_t component, uint8_t index, std::vector<uint8_t> args) {
        WireWriter w;
        WriteCallHeader(w, object, component, index);
        auto bytes = w.Take();
        bytes.insert(bytes.end(), args.begin(), args.end());
        return bytes;
    };
    // The flag says whether the bytes come from the server. The host has both roles, so the same
    // message can be tried from either side.
    const Origin fromClient{false, 7}, fromServer{true, kServerConnection};
    struct Case {
        std::vector<uint8_t> bytes;
        Origin origin;
        std::string line;
    };
    // Each message breaks one rule. The three bytes {1, 1, 0} end inside the header. For Tell, a
    // leading little-endian 5 announces more text than the single 'a' that follows, while four
    // zero bytes already complete the argument and a fifth is left over. For Weigh, eight bytes
    // make the double and the 2 is neither false nor true. The direction cases carry well-formed
    // arguments, so only their origin can be at fault.
    const Case cases[] = {
        {{}, fromClient, "Dropped message: truncated"},
        {{1, 1, 0}, fromClient, "Dropped message: truncated"},
        {{9, 1, 0, 0, 0}, fromClient, "Dropped message: unknown message kind"},
        {call(42, 3, 0, {}), fromClient, "Dropped message: unknown object 42"},
        {call(kTable, 9, 0, {}), fromClient, "Dropped message: object 1 has no component 9"},
        {call(kTable, 3, 3, {}), fromClient, "Dropped message: Table has no call 3"},
        {call(kTable, 3, 0, {5, 0, 0, 0, 'a'}), fromClient,
         "Dropped message: Table.Tell malformed (truncated)"},
        {call(kTable, 3, 0, {0, 0, 0, 0, 0}), fromClient,
         "Dropped message: Table.Tell malformed (trailing bytes)"},
        {call(kTable, 3, 2, {0, 0, 0, 0, 0, 0, 0, 0, 2}), fromClient,
         "Dropped message: Table.Weigh malformed (bool out of range)"},
        {call(kTable, 3, 1, {1, 0, 0, 0}), fromClient,
         "Dropped message: observer call Table.Announce from a client"},
        {call(kTable, 3, 0, {0, 0, 0, 0}), fromServer,
         "Dropped message: server call Table.Tell from the server"},
        {EncodeSpawn({5000, true}), fromClient,
         "Dropped message: object spawn or despawn from a client"},
        {EncodeSpawn({seat, true}), fromServer,
         "Dropped message: second spawn of object " + std::to_string(seat)},
        {EncodeSpawn({3, false}), fromServer, "Dropped message: spawn of scene object 3"},
        {EncodeDespawn({4242}), fromServer, "Dropped message: despawn of unknown object 4242"},
        {std::vector<uint8_t>(kMaxMessageBytes + 1, 1), fromClient,
         "Dropped message: message too long"},
    };
    // A new capture per case and a comparison of the whole list demand exactly one line each.
    // Repeated texts are held back after three per window; "truncated" occurs twice, so it is
    // still written both times.
    for (const Case& c : cases) {
        log::LogCapture logs;
        host.net().Deliver(c.bytes, c.origin);
        EXPECT_EQ(logs.Lines(), std::vector<std::string>{c.line}) << c.line;
    }
    // No handler ran, and neither the repeated spawn nor the despawn of an unknown id disturbed
    // the seat that exists.
    EXPECT_TRUE(host.told.empty());
    EXPECT_TRUE(host.announced.empty());
    EXPECT_EQ(host.stoppedClient, 0);

    // A process that only serves takes no objects from anyone.
    Peer server;
    ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
    log::LogCapture logs;
    // The origin claims to be the server, but this process has no client role, so the role is
    // checked as well as the origin.
    server.net().Deliver(EncodeSpawn({5000, true}), fromServer);
    server.net().Deliver(call(kTable, 3, 1, {1, 0, 0, 0}), fromServer);
    EXPECT_EQ(logs.Lines(),
              (std::vector<std::string>{
                  "Dropped message: object spawn or despawn where no client runs",
                  "Dropped message: observer call Table.Announce where no client runs"}));
    EXPECT_TRUE(server.net().PlayerObjects().empty());
}

// The same check over a real socket: a raw ENet peer sends a cut call, then a good one.
TEST(NetworkLayer, ATruncatedMessageFromTheNetworkIsDropped) {
    log::LogCapture logs;
    Peer server;
    ASSERT_TRUE(server.net().StartServer("127.0.0.1", 0));
    // A null address makes an ENet host that only connects outward, here with one peer, one
    // channel and no bandwidth limits.
    ENetHost* raw = enet_host_create(nullptr, 1, 1, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server.net().ServerPort();
    // This only starts the handshake; it completes while both hosts are serviced.
    ENetPeer* peer = enet_host_connect(raw, &address, 1, 0);
    bool connected = false;
    // PumpUntil services NetworkLayers only, so the raw host is serviced inside the condition.
    // Waiting for both sides matters, because the client may see the connection before the server
    // has accepted it, or the reverse.
    ASSERT_TRUE(PumpUntil({&server.net()}, [&] {
        ENetEvent e;
        while (enet_host_service(raw, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT)
                connected = true;
            // A received packet belongs to the receiver, so whatever the server sends to its new
            // client has to be destroyed here.
            if (e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
        }
        return connected && server.accepted == 1;
    }));
    auto good = EncodeCall<TableCalls, Tell>(kTable, NullableString{"after"});
    // Dropping the last two bytes leaves the header intact and the text shorter than its count
    // promises, so the fault shows only when the arguments are read.
    auto cut = std::vector<uint8_t>(good.begin(), good.end() - 2);
    // Both go reliably on one channel, which keeps their order: once the good call has arrived,
    // the cut one has already been handled. ENet copies the bytes into the packet, and a
    // successful send takes the packet over.
    for (const auto& bytes : {cut, good})
        enet_peer_send(peer, 0,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(raw);
    ASSERT_TRUE(PumpUntil({&server.net()}, [&] {
        ENetEvent e;
        while (enet_host_service(raw, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
        // One recorded text proves two things: the cut call never reached the handler, and
        // dropping it did not cost the sender its connection.
        return server.told.size() == 1;
    }));
    EXPECT_EQ(server.told[0], "after");
    EXPECT_TRUE(logs.Contains("Dropped message: Table.Tell malformed (truncated)"));
    // Notifies the server at once and resets the peer without waiting for an answer, so the host
    // can be destroyed directly afterwards.
    enet_peer_disconnect_now(peer, 0);
    enet_host_destroy(raw);
}

}  // namespace
}  // namespace chess::net
