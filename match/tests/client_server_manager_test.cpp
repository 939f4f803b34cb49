/*
 * Runs ClientServerManager on loopback nodes and checks, for each MultiplayerMode, what it logs
 * and which network role its node takes. The tests build the manager on a node's network layer,
 * then run one scheduler frame; the layer's ready event in that frame is what makes it log its
 * mode and connect. The batch-mode flag turns connecting off and makes the scene start drive the
 * agent instead. Log capture has to begin before the frame, and wherever two nodes take part both
 * must be pumped for a connection to complete.
 */
#include "match/client_server_manager.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/net/tests/net_test_support.h"

namespace chess {
namespace {

using net::testing::Node;
using net::testing::PumpUntil;

// Port 0 lets the system pick an unused port, which is read back from the probe. The probe goes
// out of scope on return, so that a server under test can listen on the same number.
uint16_t FreePort() {
    Node probe;
    probe.net.StartServer("127.0.0.1", 0);
    return probe.net.ServerPort();
}

// Keeps the calls in the order they came, so a test can check the order as well as the calls
// themselves.
struct RecordingAgent : HostedServerAgent {
    std::vector<std::string> calls;
    void Start() override { calls.push_back("Start"); }
    void ReadyForPlayers() override { calls.push_back("ReadyForPlayers"); }
};

struct ModeCase {
    MultiplayerMode mode;
    std::vector<std::string> lines;  // after the mode's own line
    // The three flags describe the node right after the one frame: listening, listening with its
    // own client already connected, or still connecting to another server.
    bool server;
    bool clientInside;
    bool remoteClient;
};

TEST(ClientServerManager, EachModeConnectsAsItsTableSays) {
    // This port goes into the node's settings, while the parameters carry the port of `remote`.
    // The expected lines thus show which of the two each mode uses.
    const uint16_t own = FreePort();
    Node remote;  // the allocated match server of the global modes
    ASSERT_TRUE(remote.net.StartServer("127.0.0.1", 0));
    const std::string port = std::to_string(own);
    const ModeCase cases[] = {
        {MultiplayerMode::LocalClient,
         {"Trying to connect as Local client", "Connecting to localhost:" + port},
         false,
         false,
         true},
        {MultiplayerMode::LocalHost,
         {"Trying to connect as Local Host", "Server listening on 0.0.0.0:" + port,
          "Client started inside the server"},
         true,
         true,
         false},
        {MultiplayerMode::LocalServer,
         {"Trying to connect as Local server", "Server listening on 0.0.0.0:" + port},
         true,
         false,
         false},
        {MultiplayerMode::GlobalvsAI,
         {"Trying to connect vs Global AI",
          "Connecting to 127.0.0.1:" + std::to_string(remote.net.ServerPort())},
         false,
         false,
         true},
        {MultiplayerMode::LocalvsAI,
         {"Trying to connect vs Local AI", "Server listening on 127.0.0.1:" + port,
          "Client started inside the server"},
         true,
         true,
         false},
        {MultiplayerMode::GlobalClient,
         {"Trying to connect as Global client",
          "Connecting to 127.0.0.1:" + std::to_string(remote.net.ServerPort())},
         false,
         false,
         true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(ToName(c.mode)));
        net::NetSettings settings = net::testing::QuickSettings();
        settings.port = own;
        // The node lives for one case only, so the next mode can listen on the same port again.
        Node node(settings);
        GamePlayParameters parameters;
        parameters.multiplayerMode = c.mode;
        parameters.address = "127.0.0.1";
        parameters.port = remote.net.ServerPort();
        ClientServerManager manager(parameters, node.net, false);
        log::LogCapture logs;
        node.scheduler.RunFrame();  // the layer's ready event
        std::vector<std::string> expected{"gamePlayParameters.multiplayerMode " +
                                          std::string(ToName(c.mode))};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        // The whole list is compared, so an additional line or a changed order fails as well as a
        // missing line.
        EXPECT_EQ(logs.Lines(), expected);
        EXPECT_EQ(node.net.IsServer(), c.server);
        EXPECT_EQ(node.net.IsServer() && node.net.IsClient(), c.clientInside);
        EXPECT_EQ(node.net.IsClientConnecting(), c.remoteClient);
        // The connection is followed to its end for this mode; both layers are pumped because the
        // remote server has to answer.
        if (c.mode == MultiplayerMode::GlobalClient) {
            EXPECT_TRUE(PumpUntil({&node.net, &remote.net}, [&] { return node.net.IsClient(); }));
        }
    }
}

// The in-app host sees one player object, its own, and waits for a second player.
TEST(ClientServerManager, LocalHostServesItsOwnPlayerObject) {
    net::NetSettings settings = net::testing::QuickSettings();
    settings.port = FreePort();
    Node node(settings);
    GamePlayParameters parameters;
    parameters.multiplayerMode = MultiplayerMode::LocalHost;
    ClientServerManager manager(parameters, node.net, false);
    node.scheduler.RunFrame();
    node.net.Service();
    ASSERT_EQ(node.net.PlayerObjects().size(), 1u);
    EXPECT_TRUE(node.net.PlayerObjects()[0]->IsOwnedHere());
    Node second;
    ASSERT_TRUE(second.net.StartClient("127.0.0.1", settings.port));
    // Two objects means that the newcomer has its own and also the host's, which existed before it
    // joined.
    ASSERT_TRUE(PumpUntil({&node.net, &second.net},
                          [&] { return second.net.PlayerObjects().size() == 2; }));
}

TEST(ClientServerManager, BatchModeLogsTheModeConnectsNowhereAndReportsReady) {
    Node node;
    GamePlayParameters parameters;
    parameters.multiplayerMode = MultiplayerMode::GlobalClient;
    RecordingAgent agent;
    ClientServerManager manager(parameters, node.net, true, &agent);
    log::LogCapture logs;
    node.scheduler.RunFrame();
    EXPECT_EQ(logs.Lines(),
              std::vector<std::string>{"gamePlayParameters.multiplayerMode GlobalClient"});
    EXPECT_FALSE(node.net.IsServer() || node.net.IsClient() || node.net.IsClientConnecting());
    // The ready event alone must leave the agent untouched; its two calls come from the scene
    // start.
    EXPECT_TRUE(agent.calls.empty());
    manager.OnSceneStarted();
    EXPECT_EQ(agent.calls, (std::vector<std::string>{"Start", "ReadyForPlayers"}));
}

TEST(ClientServerManager, OutsideBatchModeTheSceneStartAsksNoAgent) {
    Node node;
    GamePlayParameters parameters;
    parameters.multiplayerMode = MultiplayerMode::LocalServer;
    RecordingAgent agent;
    // An agent is passed although the flag is false, so the flag and not the agent's presence
    // decides.
    ClientServerManager manager(parameters, node.net, false, &agent);
    manager.OnSceneStarted();
    EXPECT_TRUE(agent.calls.empty());
}

// An in-app server that cannot listen (its port is taken) does not join whatever holds it.
TEST(ClientServerManager, AServerThatCannotStartIsNotJoined) {
    Node holder;
    ASSERT_TRUE(holder.net.StartServer("127.0.0.1", 0));
    net::NetSettings settings = net::testing::QuickSettings();
    // Using the holder's port makes the listen fail in the frame below.
    settings.port = holder.net.ServerPort();
    Node node(settings);
    GamePlayParameters parameters;
    parameters.multiplayerMode = MultiplayerMode::LocalvsAI;
    ClientServerManager manager(parameters, node.net, false);
    log::LogCapture logs;
    node.scheduler.RunFrame();
    EXPECT_TRUE(
        logs.Contains("Server failed to start on 127.0.0.1:" + std::to_string(settings.port)));
    // This mode normally starts a client inside its server. If it did so after the failed listen,
    // that client would reach `holder` at the same address, so neither a finished nor a pending
    // connection is allowed.
    EXPECT_FALSE(node.net.IsClient() || node.net.IsClientConnecting());
}

}  // namespace
}  // namespace chess
