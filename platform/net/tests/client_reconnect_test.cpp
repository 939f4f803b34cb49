// The client's way back after a lost connection, on a manual clock: attempts to a server that
// does not answer are repeated after a pause until the time is up, then it gives up once; a
// server that answers ends the attempts as soon as the program says the connection is back.
#include "platform/net/client_reconnect.h"

#include <gtest/gtest.h>

#include "platform/net/tests/net_test_support.h"

namespace chess::net {
namespace {

using testing::Node;

NetSettings QuickConnect() {
    NetSettings s = testing::QuickSettings();
    s.connectTimeoutSeconds = 1;
    return s;
}

TEST(ClientReconnect, AServerThatDoesNotAnswerIsTriedAgainUntilTheTimeIsUp) {
    // A port that nobody serves: a server that started and stopped at once.
    Node gone;
    ASSERT_TRUE(gone.net.StartServer("127.0.0.1", 0));
    const uint16_t port = gone.net.ServerPort();
    gone.net.StopServer();

    Node client(QuickConnect());
    ClientReconnect reconnect(client.scheduler, client.net);
    int gaveUp = 0;
    const Subscription subscription = reconnect.gaveUp.Subscribe([&] { ++gaveUp; });
    reconnect.Begin("127.0.0.1", port, 4);
    EXPECT_TRUE(reconnect.IsTrying());
    // Each attempt lasts its connection timeout (1 s), then 0.5 s of pause: 3 attempts in 4 s.
    for (int i = 0; i < 100 && gaveUp == 0; ++i) {
        client.net.Service();
        client.scheduler.AdvanceBy(client.clock, 0.1);
    }
    EXPECT_EQ(gaveUp, 1);
    EXPECT_FALSE(reconnect.IsTrying());
    EXPECT_EQ(reconnect.Attempts(), 3);
    client.scheduler.AdvanceBy(client.clock, 10);
    EXPECT_EQ(gaveUp, 1) << "it gives up once";
    EXPECT_FALSE(client.net.IsClientConnecting());
}

TEST(ClientReconnect, TheFirstAnsweredAttemptEndsTheTryingOnceTheProgramSaysSo) {
    Node server;
    ASSERT_TRUE(server.net.StartServer("127.0.0.1", 0));
    Node client(QuickConnect());
    ClientReconnect reconnect(client.scheduler, client.net);
    const Subscription connected = client.net.clientConnected.Subscribe([&] { reconnect.Done(); });
    reconnect.Begin("127.0.0.1", server.net.ServerPort(), 30);
    client.scheduler.RunFrame();
    ASSERT_TRUE(
        testing::PumpUntil({&server.net, &client.net}, [&] { return client.net.IsClient(); }));
    EXPECT_FALSE(reconnect.IsTrying());
    EXPECT_EQ(reconnect.Attempts(), 1);
    client.net.StopClient();
    client.scheduler.AdvanceBy(client.clock, 5);
    EXPECT_FALSE(client.net.IsClientConnecting()) << "a stop after Done starts nothing";
}

}  // namespace
}  // namespace chess::net
