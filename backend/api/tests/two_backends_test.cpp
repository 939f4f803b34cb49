// Two chess-backend services on one database, as behind a load balancer: a player queueing
// through one and a player queueing through the other meet in one match, and either service
// answers either player's ticket. Nothing of the queue lives in a service's memory. Both keep
// the housekeeping timer, and the store's sweep runs in one of them a period.
#include "backend/api/housekeeping.h"
#include "backend/api/tests/multiplayer_fixture.h"

namespace chess::backend {
namespace {

// A second service on the fixture's database.
struct SecondBackend {
    SecondBackend(const Settings& settings, std::function<int64_t()> clock)
        : service(settings, std::move(clock)) {
        port = service.Bind();
        thread = std::thread([this] { service.Run(); });
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(30);
    }
    ~SecondBackend() {
        service.Stop();
        thread.join();
    }
    Service service;
    int port = 0;
    std::thread thread;
    std::unique_ptr<httplib::Client> client;
};

class TwoBackendsTest : public MultiplayerTest {
  protected:
    void ConfigureMore(Settings& settings) override { settings_ = settings; }
    // The second service on the fixture's database (which Configure did not know yet) and
    // its clock.
    std::unique_ptr<SecondBackend> StartSecond() {
        settings_.db = database_.Url();
        return std::make_unique<SecondBackend>(settings_, [this] { return now_.load(); });
    }
    Settings settings_;
};

TEST_P(TwoBackendsTest, PlayersOnDifferentBackendsMeet) {
    const auto secondBackend = StartSecond();
    SecondBackend& second = *secondBackend;
    ASSERT_GT(second.port, 0);
    const Player alice = NewDevicePlayer("two-alice");
    const Player bob = NewDevicePlayer("two-bob");
    const Answer a = CreateTicket(alice, 1200);
    ASSERT_EQ(a.status, 201);
    const json ticket = {{"queueName", "DefaultQueue"},
                         {"giveUpAfterSeconds", 120},
                         {"creator",
                          {{"entity", Entity(bob)},
                           {"attributes",
                            {{"Latencies", json::array({{{"region", "EastUs"}, {"latency", 80}}})},
                             {"Rates", 1210}}}}}};
    const auto b = second.client->Post("/v1/matchmaking/tickets", Auth(bob), ticket.dump(),
                                       "application/json");
    ASSERT_TRUE(b);
    ASSERT_EQ(b->status, 201) << b->body;
    const std::string bobTicket = json::parse(b->body)["ticketId"];
    // Bob's ticket read through the first backend, Alice's through the second.
    const Answer bobState = AwaitTicket(bob, bobTicket);
    ASSERT_EQ(bobState.body["status"], "Matched") << bobState.body.dump();
    json aliceState;
    for (int i = 0; i < 250; ++i) {
        const auto answer = second.client->Get(
            "/v1/matchmaking/queues/DefaultQueue/tickets/" + a.body["ticketId"].get<std::string>(),
            Auth(alice));
        aliceState = json::parse(answer->body);
        if (aliceState["status"] != "WaitingForMatch")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(aliceState["status"], "Matched");
    EXPECT_EQ(aliceState["matchId"], bobState.body["matchId"]);
}

TEST_P(TwoBackendsTest, TheStoreIsSweptByOneBackendAPeriod) {
    const auto second = StartSecond();
    ASSERT_GT(second->port, 0);
    Housekeeping& first = service_->GetHousekeeping();
    Housekeeping& other = second->service.GetHousekeeping();
    // Each timer has turned once, at the start, at the same time.
    ASSERT_TRUE(first.AwaitTurns(1, std::chrono::seconds(30)));
    ASSERT_TRUE(other.AwaitTurns(1, std::chrono::seconds(30)));
    EXPECT_EQ(first.Sweeps() + other.Sweeps(), 1u);
    // Turns within the period sweep nothing, in either process.
    now_ += 60;
    EXPECT_FALSE(first.SweepIfDue());
    EXPECT_FALSE(other.SweepIfDue());
    // A period after the claim, the first timer to turn sweeps and the other does not.
    now_ += int64_t{settings_.housekeepingMinutes} * 60;
    const bool otherSwept = other.SweepIfDue();
    const bool firstSwept = first.SweepIfDue();
    EXPECT_TRUE(otherSwept);
    EXPECT_FALSE(firstSwept);
    EXPECT_EQ(first.Sweeps() + other.Sweeps(), 2u);
    EXPECT_EQ(first.Turns() + other.Turns(), 6u);
}

CHESS_API_STORES(TwoBackendsTest);

}  // namespace
}  // namespace chess::backend
