/*
 * Each test gets its own database, service and client: SetUp binds a Service, runs it on a second
 * thread and points an HTTP client at its port, and TearDown stops it before joining the thread.
 * Suites derive from the fixture or alias it, and the macro at the end runs them once per store,
 * with the store's name as the parameter. Post, Get and Delete hand their results to ToAnswer,
 * which gives a status and a JSON body. The sign-in helpers build on these, and FromSignIn turns a
 * reply into a Player whose token and account id later requests carry.
 */
#pragma once
// A chess-backend in the test process on a free loopback port, on SQLite (a temporary file) or
// on a fresh database of the test PostgreSQL cluster, with a clock the test moves, and a
// client that speaks JSON to it.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "backend/api/service.h"
#include "backend/store/tests/test_database.h"
#include "platform/backend/defaults.h"

namespace chess::backend {

using nlohmann::json;

// A status of 0 means that no response arrived. The body is null then, and value() throws on
// anything but a JSON object, so error() may be called only when the reply holds an object.
struct Answer {
    int status = 0;
    json body;
    std::string error() const { return body.value("error", ""); }
};

struct Player {
    std::string token;
    std::string accountId;
    std::string entityId;
    std::string Path(const std::string& rest) const { return "/v1/players/" + accountId + rest; }
};

class ApiTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        Settings settings = Settings::Defaults();
        // Port 0 lets the system choose a free port, so test processes can run side by side; Bind
        // returns the port chosen.
        settings.listen = "127.0.0.1:0";
        settings.threads = 8;
        settings.dbPool = 4;
        settings.sessionHours = 1;
        settings.resetMinutes = 10;
        settings.failedSignInsPerAccount = 3;
        settings.failedSignInsPerAddress = 6;
        settings.signInsPerMinute = 1000;
        settings.failedSignInDelayMs = 1;
        // Called after the values above, so a suite can override them, and before the database URL
        // is set, so a suite cannot redirect the test to another database.
        Configure(settings);
        settings.db = database_.Url();
        // The service calls the lambda for the time, so a store to now_ moves its clock without a
        // restart. The atomic is needed because the test and the service use different threads.
        service_ = std::make_unique<Service>(settings, [this] { return now_.load(); });
        port_ = service_->Bind();
        const int port = port_;
        ASSERT_GT(port, 0);
        thread_ = std::thread([this] { service_->Run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
        client_->set_read_timeout(30);
    }

    // This also runs when SetUp ended early at a failed assertion, hence both checks. Stop must
    // come before join, or join would wait for a Run that has no reason to return, and the service
    // may be destroyed only once its thread is done.
    void TearDown() override {
        if (service_)
            service_->Stop();
        if (thread_.joinable())
            thread_.join();
        service_.reset();
    }

    // Lets a test change settings before the service starts.
    virtual void Configure(Settings&) {}

    static Answer ToAnswer(const httplib::Result& result) {
        Answer answer;
        if (!result)
            return answer;
        answer.status = result->status;
        // With exceptions off, a body that is not JSON becomes a discarded value, so the status
        // can still be checked.
        answer.body = json::parse(result->body, nullptr, false);
        return answer;
    }

    static httplib::Headers Auth(const Player& player) {
        return {{"Authorization", "Bearer " + player.token}};
    }
    static httplib::Headers ServerKey(
        const std::string& key = backend_defaults::kDeveloperSecretKey) {
        return {{"X-Secret-Key", key}};
    }

    Answer Post(const std::string& path, const json& body, const httplib::Headers& headers = {}) {
        return PostRaw(path, body.dump(), headers);
    }
    Answer PostRaw(const std::string& path, const std::string& body,
                   const httplib::Headers& headers = {}) {
        return ToAnswer(client_->Post(path.c_str(), headers, body, "application/json"));
    }
    // A client whose requests come from another loopback address (127.0.0.N).
    std::unique_ptr<httplib::Client> ClientFrom(int n) {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client->set_interface("127.0.0." + std::to_string(n));
        client->set_read_timeout(30);
        return client;
    }
    Answer EmailSignInFrom(httplib::Client& client, const std::string& email,
                           const std::string& password) {
        const json body = {
            {"titleId", backend_defaults::kTitleId}, {"email", email}, {"password", password}};
        return ToAnswer(client.Post("/v1/auth/email", body.dump(), "application/json"));
    }
    Answer Get(const std::string& path, const httplib::Headers& headers = {}) {
        return ToAnswer(client_->Get(path.c_str(), headers));
    }
    Answer Delete(const std::string& path, const httplib::Headers& headers = {}) {
        return ToAnswer(client_->Delete(path.c_str(), headers));
    }

    static Player FromSignIn(const Answer& answer) {
        return {answer.body.value("sessionToken", ""), answer.body.value("accountId", ""),
                answer.body.value("entityId", "")};
    }

    Answer DeviceSignIn(const std::string& deviceId, bool create = true) {
        return Post("/v1/auth/device", {{"titleId", backend_defaults::kTitleId},
                                        {"deviceId", deviceId},
                                        {"createAccount", create}});
    }
    // ASSERT macros cannot be used in a function that returns a value, so a failed sign-in is
    // recorded and the test goes on.
    Player NewDevicePlayer(const std::string& deviceId) {
        const Answer answer = DeviceSignIn(deviceId);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return FromSignIn(answer);
    }
    Answer Register(const std::string& email, const std::string& password,
                    const std::string& name) {
        return Post("/v1/auth/register", {{"titleId", backend_defaults::kTitleId},
                                          {"email", email},
                                          {"password", password},
                                          {"username", name},
                                          {"displayName", name}});
    }
    Answer EmailSignIn(const std::string& email, const std::string& password) {
        return Post(
            "/v1/auth/email",
            {{"titleId", backend_defaults::kTitleId}, {"email", email}, {"password", password}});
    }
    Player NamedPlayer(const std::string& deviceId, const std::string& name) {
        Player player = NewDevicePlayer(deviceId);
        EXPECT_EQ(Post(player.Path("/display-name"), {{"displayName", name}}, Auth(player)).status,
                  200);
        return player;
    }

    // Unix time in seconds.
    std::atomic<int64_t> now_{1'700'000'000};
    // Declared before the service so that it is destroyed after it.
    test::TestDatabase database_{GetParam(), "chess-api-", "backend.sqlite"};
    std::unique_ptr<Service> service_;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
    int port_ = 0;
};

#define CHESS_API_STORES(Suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::Values("sqlite", "postgresql"), \
                             [](const auto& info) { return info.param; })

}  // namespace chess::backend
