// Slow and idle connections: they wait in the front without a worker, one address keeps only
// so many open, a request that does not arrive in time is closed, and every other address is
// answered meanwhile. Each other address is a source address of its own on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "backend/api/tests/api_fixture.h"

namespace chess::backend {
namespace {

// A TCP connection from a chosen loopback source address; reads give up after 20 s so that a
// broken server fails the test instead of hanging it.
class RawConnection {
  public:
    RawConnection(const char* source, int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        timeval limit{20, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof(from)) == 0;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        connected_ = bound_ && ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    bool Send(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // Everything the server sends until it closes the connection.
    std::string ReadToEnd() {
        std::string out;
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(fd_, buffer, sizeof(buffer), 0)) > 0)
            out.append(buffer, static_cast<size_t>(got));
        // A close with the request unread reaches the client as a reset.
        closedByServer_ = got == 0 || (got < 0 && errno == ECONNRESET);
        return out;
    }
    bool ClosedByServer() const { return closedByServer_; }

  private:
    int fd_;
    bool bound_ = false;
    bool connected_ = false;
    bool closedByServer_ = false;
};

constexpr const char* kHealth = "GET /health HTTP/1.1\r\nHost: backend\r\n\r\n";
constexpr const char* kLastHealth =
    "GET /health HTTP/1.1\r\nHost: backend\r\nConnection: close\r\n\r\n";

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ConnectionFrontTest : public ApiTest {
  protected:
    void Configure(Settings& settings) override {
        settings.threads = 2;
        settings.workersPerAddress = 1;
        settings.connectionsPerAddress = 6;
        settings.requestSeconds = 1;
    }
};

TEST_P(ConnectionFrontTest, SlowAndIdleConnectionsOfOneAddressLeaveOthersAnswered) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 6; ++i) {
        slow.push_back(std::make_unique<RawConnection>("127.0.0.2", port_));
        ASSERT_TRUE(slow.back()->Connected());
        // Half send nothing, half the start of a head that never ends.
        if (i % 2 == 1) {
            ASSERT_TRUE(slow.back()->Send("GET /health HTTP/1.1\r\nHost: backend\r\n"));
        }
    }
    // More connections than two workers, yet another address is answered, twice over one
    // connection in one write (the second request waits in the first one's read buffer).
    RawConnection other("127.0.0.3", port_);
    ASSERT_TRUE(other.Connected());
    ASSERT_TRUE(other.Send(std::string(kHealth) + kLastHealth));
    const std::string answers = other.ReadToEnd();
    EXPECT_EQ(Count(answers, "HTTP/1.1 200"), 2u) << answers;
    EXPECT_EQ(Count(answers, "\"status\":\"ok\""), 2u) << answers;

    // The address is at its cap: one more is closed before it is read.
    RawConnection beyond("127.0.0.2", port_);
    ASSERT_TRUE(beyond.Connected());
    beyond.Send(kLastHealth);
    EXPECT_EQ(beyond.ReadToEnd(), "");
    EXPECT_TRUE(beyond.ClosedByServer());

    // The slow ones are closed when their time is up, without an answer.
    for (auto& connection : slow) {
        EXPECT_EQ(connection->ReadToEnd(), "");
        EXPECT_TRUE(connection->ClosedByServer());
    }
}

TEST_P(ConnectionFrontTest, AHeadCompletedInTimeIsServed) {
    RawConnection connection("127.0.0.4", port_);
    ASSERT_TRUE(connection.Connected());
    const std::string request = kLastHealth;
    for (char c : request)
        ASSERT_TRUE(connection.Send(std::string(1, c)));
    EXPECT_EQ(Count(connection.ReadToEnd(), "HTTP/1.1 200"), 1u);
}

TEST_P(ConnectionFrontTest, AStopBeforeTheServerRunsEndsItAtOnce) {
    Settings settings = Settings::Defaults();
    settings.listen = "127.0.0.1:0";
    Configure(settings);
    settings.db = database_.Url();
    Service early(settings);
    ASSERT_GT(early.Bind(), 0);
    early.Stop();
    early.Run();  // returns: the stop came first
}

CHESS_API_STORES(ConnectionFrontTest);

}  // namespace
}  // namespace chess::backend
