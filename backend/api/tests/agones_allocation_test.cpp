// The backend with `allocator = agones`, against a stand-in for the Agones allocation service's
// HTTP/JSON interface on loopback: a player's or a matched pair's session gets the Ready game
// server the service names, the request names the namespace, the fleet and the session, and
// an answer that is no usable server is refused with an error and stores nothing.
#include <mutex>

#include "backend/allocator/agones_allocator.h"
#include "backend/api/tests/multiplayer_fixture.h"

namespace chess::backend {
namespace {

// POST /gameserverallocation answered with the status and body the test sets; the request
// bodies are kept.
class AllocationServiceDouble {
  public:
    // Binding happens before the thread starts, so Url() has the real port as soon as the
    // constructor returns. A port chosen by the system keeps parallel test runs apart.
    AllocationServiceDouble() {
        server_.Post("/gameserverallocation",
                     [this](const httplib::Request& req, httplib::Response& res) {
                         // The handler runs on the server's threads while the test calls Answer
                         // and Requests, so the lock covers the answer and the kept bodies.
                         std::lock_guard lock(mutex_);
                         // Without exceptions, a malformed body is kept as a discarded value and
                         // still counts as a request.
                         requests_.push_back(json::parse(req.body, nullptr, false));
                         res.status = status_;
                         res.set_content(body_, "application/json");
                     });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Keeps requests, and the destructor's stop(), from arriving before the server loop runs.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AllocationServiceDouble() {
        // The thread leaves listen_after_bind only once the server is stopped, so joining first
        // would hang.
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // Returns a copy, which the test can inspect without the lock while more requests arrive.
    std::vector<json> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    int status_ = 200;
    // "game" is deliberately the second port: an allocator that took the first one would answer
    // 7001 instead of 7654.
    std::string body_ = R"({"gameServerName":"chess-fleet-x7k2p","address":"10.1.2.3",)"
                        R"("nodeName":"node-1","ports":[{"name":"query","port":7001},)"
                        R"({"name":"game","port":7654}]})";
    std::vector<json> requests_;
};

class AgonesAllocationTest : public MultiplayerTest {
  protected:
    void ConfigureMore(Settings& settings) override {
        settings.allocator = "agones";
        // The double is already listening when the settings are filled, so its URL holds the port
        // in use.
        settings.agonesAllocatorUrl = service_double_.Url();
        settings.agonesNamespace = "chess";
        settings.agonesFleets = "default=chess-fleet";
    }
    AllocationServiceDouble service_double_;
};

TEST_P(AgonesAllocationTest, APlayersSessionGetsTheReadyGameServerTheServiceNames) {
    const Player alice = NewDevicePlayer("ag-alice");
    const std::string session = "aaaaaaaa-2222-4333-8444-555555555555";
    const Answer answer = RequestServer(Auth(alice), session);
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(answer.body["ipv4Address"], "10.1.2.3");
    EXPECT_EQ(answer.body["ports"][0]["num"], 7654);
    // The service's answer has no region; this one comes from the backend's own settings.
    EXPECT_EQ(answer.body["region"], "EastUs");
    const std::vector<json> requests = service_double_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Compares the whole body, so an additional field fails the test just as a missing one does.
    EXPECT_EQ(requests[0],
              json::parse(R"({"namespace":"chess","gameServerSelectors":[{"matchLabels":)"
                          R"({"agones.dev/fleet":"chess-fleet"}}],"metadata":{"annotations":)"
                          R"({"chess-variant/session-id":")" +
                          session + R"("}}})"));
    // The session's server is stored: asking again answers it without a new allocation.
    const auto stored = service_->GetStore().FindServerBySession(session);
    ASSERT_TRUE(stored);
    // No process is started on this machine, so the row holds the allocator's constant in place of
    // a process id.
    EXPECT_EQ(stored->pid, AgonesAllocator::kOrchestratedPid);
    EXPECT_EQ(stored->state, ServerState::Active);
    EXPECT_EQ(RequestServer(Auth(alice), session).body["ports"], answer.body["ports"]);
    EXPECT_EQ(service_double_.Requests().size(), 1u);
    EXPECT_TRUE(service_->GetStore().IsSessionMember(session, alice.accountId));
    // A new server on the same address and port replaces the row of the one that ended.
    const Answer next = RequestServer(ServerKey(), "bbbbbbbb-2222-4333-8444-555555555555");
    EXPECT_EQ(next.status, 200) << next.body.dump();
    EXPECT_FALSE(service_->GetStore().FindServerBySession(session));
}

TEST_P(AgonesAllocationTest, AnswersThatAreNoUsableServerAreRefused) {
    const Player alice = NewDevicePlayer("ag-refused");
    // `status` and `body` are what the service replies; `answer` and `error` are what the player
    // must then receive.
    struct Case {
        const char* what;
        int status;
        const char* body;
        int answer;
        const char* error;
    };
    // Only the exhausted fleet is reported as NoServerAvailable; the other replies become
    // ServerStartFailed. The last case offers two ports, neither called "game", so the allocator
    // must not settle for one of them.
    const std::vector<Case> cases = {
        {"fleet exhausted", 429, R"({"code":8,"message":"no available GameServer"})", 503,
         "NoServerAvailable"},
        {"service failed", 500, R"({"code":13})", 503, "ServerStartFailed"},
        {"not JSON", 200, "nope", 503, "ServerStartFailed"},
        {"no address", 200, R"({"ports":[{"name":"game","port":7654}]})", 503, "ServerStartFailed"},
        {"address that is no host", 200,
         R"({"address":"10.0.0.1/x","ports":[{"name":"game","port":7654}]})", 503,
         "ServerStartFailed"},
        {"port out of range", 200, R"({"address":"10.0.0.1","ports":[{"name":"game","port":0}]})",
         503, "ServerStartFailed"},
        {"no port of that name", 200,
         R"({"address":"10.0.0.1","ports":[{"name":"a","port":1},{"name":"b","port":2}]})", 503,
         "ServerStartFailed"},
    };
    int session = 0;
    for (const Case& c : cases) {
        service_double_.Answer(c.status, c.body);
        // Each case has a session id of its own, "refused-1" to "refused-7", so no case can be
        // answered from another's row.
        const std::string id = "refused-" + std::to_string(++session);
        const Answer answer = RequestServer(Auth(alice), id);
        EXPECT_EQ(answer.status, c.answer) << c.what;
        EXPECT_EQ(answer.error(), c.error) << c.what;
        EXPECT_FALSE(service_->GetStore().FindServerBySession(id)) << c.what;
    }
    // A build without a fleet never reaches the service.
    const size_t asked = service_double_.Requests().size();
    // The settings map only the build "default" to a fleet. The unchanged request count shows that
    // "other" was turned down before any call.
    EXPECT_EQ(RequestServer(Auth(alice), "refused-build", "other").error(), "UnknownBuild");
    EXPECT_EQ(service_double_.Requests().size(), asked);
}

TEST_P(AgonesAllocationTest, AMatchedPairMeetsOnTheFleetsServer) {
    const Player alice = NewDevicePlayer("ag-mm-alice");
    const Player bob = NewDevicePlayer("ag-mm-bob");
    // 1000 and 1010 lie 10 apart, well inside the default matchRateBand of 100, so the pair does
    // not depend on the band growing.
    const Answer a = CreateTicket(alice, 1000);
    const Answer b = CreateTicket(bob, 1010);
    ASSERT_EQ(a.status, 201) << a.body.dump();
    ASSERT_EQ(b.status, 201);
    // Creating a ticket only queues it; the match and its server come later, so the test has to
    // wait for the status.
    const Answer ticket = AwaitTicket(alice, a.body["ticketId"]);
    ASSERT_EQ(ticket.body["status"], "Matched") << ticket.body.dump();
    const std::string matchId = ticket.body["matchId"];
    // The match id comes from Alice's ticket but is read with Bob's credentials, which shows that
    // both reach the same server.
    const Answer match = Get("/v1/matchmaking/queues/DefaultQueue/matches/" + matchId, Auth(bob));
    EXPECT_EQ(match.body["serverDetails"]["ipv4Address"], "10.1.2.3");
    EXPECT_EQ(match.body["serverDetails"]["ports"][0]["num"], 7654);
    // Two players, one allocation: a second request would mean each ticket had got a server of its
    // own.
    ASSERT_EQ(service_double_.Requests().size(), 1u);
    // The match id serves as the session id the service is told about.
    EXPECT_EQ(service_double_.Requests()[0]["metadata"]["annotations"]["chess-variant/session-id"],
              matchId);
    // The local way of starting servers must stay unused under this allocator.
    EXPECT_EQ(RunningFakeServers(), 0);
}

// Parameterized tests run only once they are instantiated; this does so for the stores the API
// tests cover.
CHESS_API_STORES(AgonesAllocationTest);

}  // namespace
}  // namespace chess::backend
