// The pump of a layer whose main loop sleeps on something else: at rest only ENet's timer
// service runs (a few times a second, not every frame), and traffic on a socket wakes the main
// thread through the scheduler at once.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/network_pump.h"
#include "platform/net/tests/net_test_support.h"

namespace chess::net {
namespace {

using testing::Node;

TEST(NetworkPump, AnIdleLayerIsServicedOnlyByItsTimer) {
    Node node;
    ASSERT_TRUE(node.net.StartServer("127.0.0.1", 0));
    NetworkPump pump(node.scheduler, node.net);
    node.scheduler.AdvanceBy(node.clock, 2);
    // Four timer services a second and the first at once: nothing polls every frame.
    EXPECT_GE(pump.ServiceCount(), 8);
    EXPECT_LE(pump.ServiceCount(), 10);
}

TEST(NetworkPump, TrafficOnASocketWakesTheMainThread) {
    Node node;
    ASSERT_TRUE(node.net.StartServer("127.0.0.1", 0));
    NetworkPump pump(node.scheduler, node.net);
    node.scheduler.RunFrame();  // the first service: the watcher learns the sockets
    const long before = pump.ServiceCount();
    EXPECT_FALSE(node.scheduler.WaitForPost(0.05));  // nothing arrives, nothing is posted

    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(node.net.ServerPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char datagram[] = "not a connection";
    ASSERT_GT(
        ::sendto(sender, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
        0);
    ::close(sender);
    // The watcher posts a service without the clock moving.
    ASSERT_TRUE(node.scheduler.WaitForPost(20));
    node.scheduler.RunFrame();
    EXPECT_EQ(pump.ServiceCount(), before + 1);
}

}  // namespace
}  // namespace chess::net
