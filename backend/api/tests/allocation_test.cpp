// Match-server allocation on both stores: a ready server answers with its address, port and
// session; unknown builds, a full port range and a server that never reports ready fail with
// an error and leave no process behind; the warm pool hands out servers it started before;
// exited servers are reaped; stopping the backend stops its servers.
#include "backend/api/tests/multiplayer_fixture.h"

namespace chess::backend {
namespace {

using AllocationTest = MultiplayerTest;

TEST_P(AllocationTest, ReadyServerAnswersItsAddressPortAndSession) {
    const Player alice = NewDevicePlayer("al-alice");
    const Answer answer = RequestServer(Auth(alice), "11111111-2222-4333-8444-555555555555");
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(answer.body["ipv4Address"], "127.0.0.1");
    EXPECT_EQ(answer.body["sessionId"], "11111111-2222-4333-8444-555555555555");
    const int port = answer.body["ports"][0]["num"];
    EXPECT_GE(port, firstPort_);
    EXPECT_LE(port, lastPort_);
    EXPECT_EQ(RunningFakeServers(), 2);  // the script and its sleep
    EXPECT_TRUE(service_->GetStore().IsSessionMember("11111111-2222-4333-8444-555555555555",
                                                     alice.accountId));
    // The id the server proves itself with goes to no player.
    EXPECT_FALSE(answer.body.contains("serverId"));
    // The same player asking again gets the same server; anyone else is refused.
    const Answer again = RequestServer(Auth(alice), "11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(again.body["ports"], answer.body["ports"]);
    const Player bob = NewDevicePlayer("al-bob");
    EXPECT_EQ(RequestServer(Auth(bob), "11111111-2222-4333-8444-555555555555").status, 409);
    EXPECT_EQ(RunningFakeServers(), 2);
}

TEST_P(AllocationTest, RefusalsStartNothing) {
    const Player alice = NewDevicePlayer("al-refusals");
    struct Case {
        const char* what;
        std::string build;
        json regions;
        int status;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"unknown build", "nope", json::array({"EastUs"}), 400, "UnknownBuild"},
        {"build id that is no name", "../bin/sh", json::array({"EastUs"}), 400, "InvalidParameter"},
        {"no server in the regions", "default", json::array({"WestEurope"}), 400,
         "RegionUnavailable"},
    };
    for (const Case& c : cases) {
        const Answer answer = RequestServer(Auth(alice), "session-x", c.build, c.regions);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.error(), c.error) << c.what;
    }
    EXPECT_EQ(RequestServer({}, "session-x").status, 401);
    EXPECT_EQ(RunningFakeServers(), 0);
}

TEST_P(AllocationTest, AgentReportsNeedTheServersIdAndPort) {
    const Player alice = NewDevicePlayer("al-agent");
    const Answer answer = RequestServer(Auth(alice), "agent-session");
    ASSERT_EQ(answer.status, 200);
    const auto server = service_->GetStore().FindServerBySession("agent-session");
    ASSERT_TRUE(server);
    const std::string path = "/v1/agent/servers/" + server->serverId + "/state";
    const int port = answer.body["ports"][0]["num"];
    EXPECT_EQ(Post(path, {{"state", "StandingBy"}, {"port", port + 1}}).status, 404);
    EXPECT_EQ(Post("/v1/agent/servers/" + std::string(64, 'a') + "/state",
                   {{"state", "StandingBy"}, {"port", port}})
                  .status,
              404);
    EXPECT_EQ(Post(path, {{"state", "Exploding"}, {"port", port}}).status, 400);
    EXPECT_EQ(Post(path, {{"state", "StandingBy"}, {"port", port}}).status, 200);
}

TEST_P(AllocationTest, ExitedServersAreReapedAndStoppingEndsTheRest) {
    const Player alice = NewDevicePlayer("al-reap");
    const Answer first = RequestServer(Auth(alice), "reap-1");
    const Answer second = RequestServer(Auth(alice), "reap-2");
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(second.status, 200);
    const auto record = service_->GetStore().FindServerBySession("reap-1");
    ASSERT_TRUE(record);
    ASSERT_GT(record->pid, 1);
    kill(static_cast<pid_t>(-record->pid), SIGKILL);
    for (int i = 0; i < 200 && service_->GetStore().FindServerBySession("reap-1"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(service_->GetStore().FindServerBySession("reap-1"));
    EXPECT_EQ(RunningFakeServers(), 2);
    service_->Stop();
    thread_.join();
    service_.reset();
    EXPECT_EQ(RunningFakeServers(), 0);
}

TEST_P(AllocationTest, AnAccountHoldsAFewServersAtATime) {
    const Player alice = NewDevicePlayer("al-hoard");
    ASSERT_EQ(RequestServer(Auth(alice), "hoard-1").status, 200);
    ASSERT_EQ(RequestServer(Auth(alice), "hoard-2").status, 200);
    const Answer refused = RequestServer(Auth(alice), "hoard-3");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.error(), "TooManyServers");
    // Asking again for a session it holds still answers its server.
    EXPECT_EQ(RequestServer(Auth(alice), "hoard-1").status, 200);
    // Others are not held back, and the key's requests are not counted for anyone.
    const Player bob = NewDevicePlayer("al-other");
    EXPECT_EQ(RequestServer(Auth(bob), "hoard-4").status, 200);
    EXPECT_EQ(RequestServer(ServerKey(), "hoard-5").status, 200);
    EXPECT_EQ(RunningFakeServers(), 8);
}

// A server whose match is over lingers for the end screens, but its players may play again at
// once: it leaves their share, while the servers still starting or running keep counting.
TEST_P(AllocationTest, AServerPastItsMatchsEndLeavesTheAccountsShare) {
    const Player alice = NewDevicePlayer("al-again");
    const Answer first = RequestServer(Auth(alice), "again-1");
    ASSERT_EQ(first.status, 200);
    ASSERT_EQ(RequestServer(Auth(alice), "again-2").status, 200);
    EXPECT_EQ(RequestServer(Auth(alice), "again-3").error(), "TooManyServers");
    const auto server = service_->GetStore().FindServerBySession("again-1");
    ASSERT_TRUE(server);
    const std::string path = "/v1/agent/servers/" + server->serverId + "/state";
    const int port = first.body["ports"][0]["num"];
    EXPECT_EQ(Post(path, {{"state", "Ended"}, {"port", port + 1}}).status, 404);
    ASSERT_EQ(Post(path, {{"state", "Ended"}, {"port", port}}).status, 200);
    EXPECT_EQ(service_->GetStore().FindServer(server->serverId)->state, ServerState::Ended);
    EXPECT_EQ(RequestServer(Auth(alice), "again-3").status, 200);
    // The ended server still answers its session; the two live ones fill the share again.
    EXPECT_EQ(RequestServer(Auth(alice), "again-1").status, 200);
    EXPECT_EQ(RequestServer(Auth(alice), "again-4").error(), "TooManyServers");
    EXPECT_EQ(RunningFakeServers(), 6);
}

TEST_P(AllocationTest, AServerNobodyJoinsIsStoppedAndItsSlotFreed) {
    const Player alice = NewDevicePlayer("al-idle");
    ASSERT_EQ(RequestServer(Auth(alice), "idle-1").status, 200);
    ASSERT_EQ(RequestServer(Auth(alice), "joined-1").status, 200);
    // The server of "joined-1" asks for its player: the session is in use.
    const Answer member =
        Get("/v1/server/sessions/joined-1/members/" + alice.accountId, ServerKey());
    ASSERT_EQ(member.body["member"], true);
    now_ += 179;
    EXPECT_EQ(RequestServer(Auth(alice), "idle-2").error(), "TooManyServers");
    now_ += 1;
    Store& store = service_->GetStore();
    for (int i = 0; i < 500 && store.FindServerBySession("idle-1"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(store.FindServerBySession("idle-1"));
    EXPECT_TRUE(store.FindServerBySession("joined-1"));
    EXPECT_EQ(RunningFakeServers(), 2);
    EXPECT_EQ(RequestServer(Auth(alice), "idle-2").status, 200);
}

TEST_P(AllocationTest, AStartReconcilesTheServersADeadBackendLeft) {
    Store& store = service_->GetStore();
    const auto Row = [&](const std::string& id, int port, int64_t pid, ServerState state) {
        ServerRecord record;
        record.serverId = id;
        record.buildId = "default";
        record.address = "127.0.0.1";
        record.region = "EastUs";
        record.port = port;
        record.pid = pid;
        record.state = state;
        record.createdAt = now_ - 3600;
        if (state == ServerState::Active)
            record.sessionId = "session-of-" + id;
        ASSERT_TRUE(store.InsertServer(record));
    };
    // A process that is gone, one never started, a waiting server whose backend is gone (a
    // process of its own, with the server id in its arguments, whose parent has left), and a
    // server in a match, which plays on.
    Row("gone", firstPort_, 999999, ServerState::Active);
    Row("never-started", firstPort_ + 1, 0, ServerState::Starting);
    const auto pidFile =
        std::filesystem::temp_directory_path() / ("chess-stray-" + std::to_string(getpid()));
    // The stray names its own process id (setsid may fork) and holds none of the test's
    // output, so nothing waits on it should it outlive the test.
    const std::string spawn = "setsid sh -c 'echo $$ >" + pidFile.string() +
                              "; sleep 120; :' --server-id stray </dev/null >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(spawn.c_str()), 0);
    std::string strayPidText;
    for (int i = 0; i < 500 && !strayPidText.ends_with('\n'); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        strayPidText = testing::ReadAll(pidFile.string());
    }
    const pid_t strayPid = std::atoi(strayPidText.c_str());
    std::filesystem::remove(pidFile);
    ASSERT_GT(strayPid, 1);
    Row("stray", firstPort_ + 2, strayPid, ServerState::Standby);

    service_->Stop();
    thread_.join();
    service_.reset();
    Settings settings = Settings::Defaults();
    settings.listen = "127.0.0.1:0";
    Configure(settings);
    settings.db = database_.Url();
    service_ = std::make_unique<Service>(settings, [this] { return now_.load(); });
    ASSERT_GT(service_->Bind(), 0);

    Store& reopened = service_->GetStore();
    EXPECT_FALSE(reopened.FindServer("gone"));
    EXPECT_FALSE(reopened.FindServer("never-started"));
    EXPECT_FALSE(reopened.FindServer("stray"));
    for (int i = 0; i < 500 && kill(strayPid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(kill(strayPid, 0), 0);
    kill(-strayPid, SIGKILL);  // should the test fail
}

CHESS_API_STORES(AllocationTest);

// A short wait for the ready report, so that the silent server's wait ends soon. The
// stand-in that does report still has seconds to spare for it.
class SilentServerTest : public MultiplayerTest {
  protected:
    void ConfigureMore(Settings& settings) override { settings.matchServerReadySeconds = 5; }
};

TEST_P(SilentServerTest, ServerThatNeverReportsReadyFailsAndLeavesNoProcess) {
    const Player alice = NewDevicePlayer("al-silent");
    const Answer answer = RequestServer(Auth(alice), "silent-session", "silent");
    EXPECT_EQ(answer.status, 504);
    EXPECT_EQ(answer.error(), "ServerNotReady");
    EXPECT_EQ(RunningFakeServers(), 0);
    // The slot and the session are free again.
    EXPECT_EQ(RequestServer(Auth(alice), "silent-session").status, 200);
}

CHESS_API_STORES(SilentServerTest);

// Two ports and at most three servers: the third request finds the range full.
class SmallRangeTest : public MultiplayerTest {
  protected:
    int PortCount() const override { return 2; }
    void ConfigureMore(Settings& settings) override { settings.matchServersPerAccount = 10; }
};

TEST_P(SmallRangeTest, FullPortRangeIsAnErrorAndStartsNothing) {
    const Player alice = NewDevicePlayer("al-full");
    EXPECT_EQ(RequestServer(Auth(alice), "full-1").status, 200);
    EXPECT_EQ(RequestServer(Auth(alice), "full-2").status, 200);
    const Answer full = RequestServer(Auth(alice), "full-3");
    EXPECT_EQ(full.status, 503);
    EXPECT_EQ(full.error(), "NoServerAvailable");
    EXPECT_EQ(RunningFakeServers(), 4);
}

CHESS_API_STORES(SmallRangeTest);

class BoundedServersTest : public MultiplayerTest {
  protected:
    void ConfigureMore(Settings& settings) override { settings.matchServerMax = 1; }
};

TEST_P(BoundedServersTest, ServersBeyondTheBoundAreRefused) {
    const Player alice = NewDevicePlayer("al-bound");
    EXPECT_EQ(RequestServer(Auth(alice), "bound-1").status, 200);
    const Answer refused = RequestServer(Auth(alice), "bound-2");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.error(), "NoServerAvailable");
    EXPECT_EQ(RunningFakeServers(), 2);
}

CHESS_API_STORES(BoundedServersTest);

class WarmPoolTest : public MultiplayerTest {
  protected:
    void ConfigureMore(Settings& settings) override { settings.matchServerPool = 2; }
};

TEST_P(WarmPoolTest, AllocationTakesAServerStartedBeforeAndThePoolRefills) {
    for (int i = 0; i < 1000 && RunningFakeServers() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(RunningFakeServers(), 4);
    std::set<int> pooled;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string cmdline = testing::ReadAll(entry.path().string() + "/cmdline");
        if (cmdline.starts_with("sleep"))
            pooled.insert(std::atoi(cmdline.c_str() + cmdline.find("600.") + 4));
    }
    const Player alice = NewDevicePlayer("al-pool");
    const Answer answer = RequestServer(Auth(alice), "pool-session");
    ASSERT_EQ(answer.status, 200);
    EXPECT_TRUE(pooled.contains(answer.body["ports"][0]["num"].get<int>()));
    for (int i = 0; i < 1000 && RunningFakeServers() < 6; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(RunningFakeServers(), 6);
}

CHESS_API_STORES(WarmPoolTest);

}  // namespace
}  // namespace chess::backend
