// The plain HTTP transport: the addresses it takes, the answers it reads, and a request it gives
// up when told to.
#include "platform/backend/plain_http_transport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace chess {
namespace {

TEST(PlainHttpTransportTest, AddressesAreSplitOrRefused) {
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        const char* port;
        const char* target;
    };
    const Case cases[] = {
        {"http://127.0.0.1:7480/v1/players?x=1", true, "127.0.0.1", "7480", "/v1/players?x=1"},
        {"http://backend", true, "backend", "80", "/"},
        {"HTTP://backend:8080", true, "backend", "8080", "/"},
        {"http://backend?q=1", true, "backend", "80", "/?q=1"},
        {"http://[::1]:9000/a", true, "::1", "9000", "/a"},
        {"http://[::1]/a", true, "::1", "80", "/a"},
        {"https://backend/", false, "", "", ""},
        {"backend:80/", false, "", "", ""},
        {"http://:80/", false, "", "", ""},
        {"http://backend:/", false, "", "", ""},
        {"http://backend:99999/", false, "", "", ""},
        {"http://backend:8x/", false, "", "", ""},
        {"http://user@backend/", false, "", "", ""},
        {"http://[::1/", false, "", "", ""},
    };
    for (const Case& c : cases) {
        PlainHttpAddress address;
        // Fatal, so the first row with the wrong verdict ends the test. The url is printed because
        // the line number is the same for all rows.
        ASSERT_EQ(ParsePlainHttpAddress(c.url, address), c.valid) << c.url;
        if (!c.valid)
            continue;
        EXPECT_EQ(address.host, c.host) << c.url;
        EXPECT_EQ(address.port, c.port) << c.url;
        EXPECT_EQ(address.target, c.target) << c.url;
    }
}

TEST(PlainHttpTransportTest, AnswersAreReadByLengthChunksOrEnd) {
    using R = AnswerRead;
    struct Case {
        const char* raw;
        bool closed;
        R read;
        long status;
        const char* body;
    };
    // `closed` says whether the peer has ended the connection, and it decides what a short text
    // means. With 3 of 5 announced bytes the answer is Incomplete while open, since more may come,
    // and Malformed once closed. Without a length or chunks the close itself ends the body. A 204
    // has no body and is complete at its blank line. The chunked row joins 5 bytes and 6, the
    // second chunk starting with a space, into "hello world".
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, R::Complete, 200, "hello"},
        {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhel", false, R::Incomplete, 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", true, R::Malformed, 0, ""},
        {"HTTP/1.1 404 Not Found\r\nContent-Length:2\r\n\r\n{}", false, R::Complete, 404, "{}"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n "
         "world\r\n0\r\n\r\n",
         false, R::Complete, 200, "hello world"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false,
         R::Incomplete, 0, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true, R::Malformed,
         0, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, R::Malformed, 0, ""},
        {"HTTP/1.1 200 OK\r\n\r\nto the end", false, R::Incomplete, 0, ""},
        {"HTTP/1.1 200 OK\r\n\r\nto the end", true, R::Complete, 200, "to the end"},
        {"HTTP/1.1 204 No Content\r\n\r\n", false, R::Complete, 204, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false, R::Complete, 200, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, R::Malformed, 0, ""},
        {"HTTP/1.1 2x0 OK\r\n\r\n", false, R::Malformed, 0, ""},
        {"SSH-2.0-server\r\n\r\n", false, R::Malformed, 0, ""},
        {"HTTP/1.1 200 OK\r\n", false, R::Incomplete, 0, ""},
        {"HTTP/1.1 200 OK\r\n", true, R::Malformed, 0, ""},
    };
    for (const Case& c : cases) {
        HttpAnswer answer;
        const R read = ParsePlainHttpAnswer(c.raw, c.closed, answer);
        ASSERT_EQ(read, c.read) << c.raw;
        // Status and body are compared only for a complete answer; the values in the other rows
        // are placeholders.
        if (read != R::Complete)
            continue;
        EXPECT_EQ(answer.status, c.status) << c.raw;
        EXPECT_EQ(answer.body, c.body) << c.raw;
    }
}

TEST(PlainHttpTransportTest, RefusedAddressesAndAnAbortAreTransportErrors) {
    PlainHttpTransport transport;
    std::atomic<bool> abort{false};
    // Both bad addresses are turned down for their form, with different texts: one names a scheme
    // this transport does not speak, the other has no scheme at all.
    const HttpAnswer tls = transport.Perform({"GET", "https://backend/", {}, {}}, 5, abort);
    EXPECT_EQ(tls.status, 0);
    EXPECT_EQ(tls.transportError, "Unsupported protocol");
    const HttpAnswer bad = transport.Perform({"GET", "nowhere", {}, {}}, 5, abort);
    EXPECT_EQ(bad.transportError, "URL using bad/illegal format or missing URL");

    // A listener that never answers: the request ends as soon as it is aborted.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and bind picks a free one. getsockname then reads back which port
    // it was.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&where), size), 0);
    // The system completes connections into the backlog without an accept, so a client can connect
    // here and still never get an answer.
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&where), &size), 0);
    // Set before the request starts, because Perform blocks this thread and nothing else in the
    // test could set it later.
    abort = true;
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(where.sin_port)) + "/";
    const HttpAnswer aborted = transport.Perform({"GET", url, {}, {}}, 60, abort);
    EXPECT_EQ(aborted.status, 0);
    EXPECT_EQ(aborted.transportError, "Operation was aborted by an application callback");
    close(listener);
}

}  // namespace
}  // namespace chess
