// The web getter against a real chess-backend's table export: the text of a table, an error
// status with its body, no answer at all, and an address that is not fetched; every answer on
// the thread that runs the scheduler's frames.
#include "platform/web/web_getter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/backend/tests/backend_process.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

class WebGetterTest : public ::testing::Test {
  protected:
    // Turns the asynchronous Get into a blocking call by running frames until the callback has
    // filled in the answer. The callback checks that it runs on this same thread.
    WebAnswer Fetch(const std::string& url) {
        std::optional<WebAnswer> answer;
        const auto mainThread = std::this_thread::get_id();
        web_.Get(url, [&](const WebAnswer& a) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            answer = a;
        });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answer && std::chrono::steady_clock::now() < giveUp) {
            scheduler_.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal assertion cannot be used in a function that returns a value, so a missing answer
        // is recorded as a failure and a default WebAnswer goes back to the caller.
        EXPECT_TRUE(answer) << "no answer for " << url;
        return answer.value_or(WebAnswer{});
    }

    test::BackendProcess backend_;
    RealClock clock_;
    Scheduler scheduler_{clock_};
    // Declared after the scheduler it refers to, so it is destroyed first. Its 5-second timeout is
    // well under the 30 seconds the tests wait, so even a stuck request gets its answer in time.
    WebGetter web_{scheduler_, 5};
};

TEST_F(WebGetterTest, AnswersEachKindOfResult) {
    const WebAnswer table = Fetch(backend_.Url() + "/spreadsheets/d/pieces/export?format=csv");
    EXPECT_EQ(table.result, WebResult::Success);
    EXPECT_EQ(table.status, 200);
    EXPECT_TRUE(table.error.empty());
    EXPECT_NE(table.text.find(','), std::string::npos);

    // The error text is built from the status number by ClassifyWebAnswer, not copied from the
    // server's reply.
    const WebAnswer missing = Fetch(backend_.Url() + "/spreadsheets/d/nothing/export?format=csv");
    EXPECT_EQ(missing.result, WebResult::ProtocolError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "HTTP/1.1 404");

    // Port 1 on loopback: nothing listens there.
    const WebAnswer refused = Fetch("http://127.0.0.1:1/spreadsheets/d/pieces/export");
    EXPECT_EQ(refused.result, WebResult::ConnectionError);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());

    // Get turns this scheme down before any worker sees it and posts the answer through the
    // scheduler, so Fetch still has to run a frame to receive it. The empty text shows that the
    // file was not read.
    const WebAnswer notWeb = Fetch("file:///etc/passwd");
    EXPECT_EQ(notWeb.result, WebResult::ConnectionError);
    EXPECT_TRUE(notWeb.text.empty());
}

// A listener that takes connections into its backlog and never answers them.
class SilentListener {
  public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one; getsockname reads it back for Url.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/table"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Get picks the first worker with the fewest pending requests. The silent request goes to worker
// 0, making its count 1, so the table goes to worker 1. This needs a getter with at least two
// workers by default.
TEST_F(WebGetterTest, ASlowResourceDoesNotHoldUpTheOthers) {
    SilentListener silent;
    std::vector<std::string> order;
    web_.Get(silent.Url(), [&](const WebAnswer&) { order.push_back("silent"); });
    web_.Get(backend_.Url() + "/spreadsheets/d/pieces/export?format=csv", [&](const WebAnswer& a) {
        // A failed table request records its error text, so the final comparison shows the cause.
        order.push_back(a.result == WebResult::Success ? "table" : a.error);
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Stops at the first answer, whichever it is. The silent request may still be pending then,
    // and no more frames are run once order goes out of scope.
    while (order.empty() && std::chrono::steady_clock::now() < giveUp) {
        scheduler_.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // With one worker the table would wait for the silent request's timeout and come second.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "table");
}

TEST(WebAnswerTest, SortsFinishedTransfers) {
    struct Case {
        long status;
        std::string body;
        std::string transportError;
        WebResult result;
    };
    // Covers each branch of ClassifyWebAnswer without a network. A 204 with no body succeeds, a
    // 301 counts as an error, and status 0 is a connection error even with no transport message.
    // The last body is given its length because a plain literal would end at the zero byte.
    const Case cases[] = {
        {200, "a,b\n", "", WebResult::Success},
        {204, "", "", WebResult::Success},
        {500, "oops", "", WebResult::ProtocolError},
        {301, "", "", WebResult::ProtocolError},
        {0, "", "Couldn't connect to server", WebResult::ConnectionError},
        {0, "", "", WebResult::ConnectionError},
        {200, std::string("a\0b", 3), "", WebResult::DataProcessingError},
    };
    for (const Case& c : cases) {
        const WebAnswer answer = ClassifyWebAnswer(c.status, c.body, c.transportError);
        EXPECT_EQ(answer.result, c.result) << c.status << " " << c.transportError;
        // The body is passed on whatever the result, even when it is refused as not being text.
        EXPECT_EQ(answer.text, c.body);
        EXPECT_EQ(answer.error.empty(), c.result == WebResult::Success);
    }
}

}  // namespace
}  // namespace chess
