/*
 * Performs one HTTP request over a fresh non-blocking TCP socket. Perform splits the URL,
 * connects, sends the request text, then collects bytes and hands the whole buffer to
 * ParsePlainHttpAnswer after each read until the answer is complete or malformed. Waiting for the
 * socket goes through WaitFor, which watches the deadline and the abort flag. Failures come back
 * as an answer with status 0 and one of the fixed error texts; nothing is kept between requests.
 */
#include "platform/backend/plain_http_transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace chess {

namespace {

using Clock = std::chrono::steady_clock;

// An upper limit for connecting; a shorter request timeout takes precedence.
constexpr long kConnectTimeoutSeconds = 10;
// How long one wait on the socket lasts at most, so that an abort is seen soon.
constexpr int kWaitSliceMs = 100;

const char* const kBadUrl = "URL using bad/illegal format or missing URL";
const char* const kUnsupported = "Unsupported protocol";
const char* const kNoHost = "Couldn't resolve host name";
const char* const kNoConnection = "Couldn't connect to server";
const char* const kTimeout = "Timeout was reached";
const char* const kSendFailed = "Failed sending data to the peer";
const char* const kReceiveFailed = "Failure when receiving data from the peer";
const char* const kBadReply = "Weird server reply";
const char* const kNothing = "Server returned nothing (no headers, no status line)";
const char* const kAborted = "Operation was aborted by an application callback";

HttpAnswer Failure(const char* text) {
    return {0, {}, text};
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Closes the socket on every way out.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            close(fd);
    }
};

enum class Wait { Ready, TimedOut, Aborted, Failed };

// Waits for `events` on the socket in short slices until the deadline or an abort.
Wait WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& abort) {
    for (;;) {
        // Checked before the deadline, so a request that is both aborted and late reports the
        // abort.
        if (abort.load())
            return Wait::Aborted;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The remaining time is cut to whole milliseconds, so less than one millisecond left
        // already counts as timed out.
        if (left <= 0)
            return Wait::TimedOut;
        pollfd p{fd, events, 0};
        // With 250 ms left the waits last up to 100, 100 and then about 50 ms. An expired slice or
        // an interrupting signal just goes round the loop again.
        const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, kWaitSliceMs)));
        // Ready also covers error and hang-up events, which poll reports unasked. The caller
        // learns the real outcome from its next call on the socket.
        if (n > 0)
            return Wait::Ready;
        if (n < 0 && errno != EINTR)
            return Wait::Failed;
    }
}

const char* WaitError(Wait wait, const char* failed) {
    return wait == Wait::Aborted ? kAborted : wait == Wait::TimedOut ? kTimeout : failed;
}

// Connects to the first address that answers before the deadline; the socket is non-blocking.
const char* Connect(const PlainHttpAddress& address, Clock::time_point deadline,
                    const std::atomic<bool>& abort, Socket& socket) {
    addrinfo hints{};
    // Allows both IPv4 and IPv6 addresses, tried in the order the resolver lists them.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0 || !found)
        return kNoHost;
    const char* error = kNoConnection;
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Scoped to one pass of the loop, so moving on to the next address closes the failed
        // socket.
        Socket candidate;
        candidate.fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (candidate.fd < 0)
            continue;
        if (connect(candidate.fd, a->ai_addr, a->ai_addrlen) != 0) {
            // A non-blocking connect normally answers EINPROGRESS; any other error rules out this
            // address at once.
            if (errno != EINPROGRESS)
                continue;
            const Wait wait = WaitFor(candidate.fd, POLLOUT, deadline, abort);
            if (wait != Wait::Ready) {
                error = WaitError(wait, kNoConnection);
                if (wait == Wait::Failed)
                    continue;
                // The deadline is shared by the whole address list, so after a timeout or an abort
                // there is no point in trying another address.
                break;
            }
            int failure = 0;
            socklen_t size = sizeof failure;
            // Being writable only means the attempt has ended. SO_ERROR tells whether it
            // succeeded: 0 is connected, while a refused connection shows up here as nonzero.
            if (getsockopt(candidate.fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure)
                continue;
        }
        const int on = 1;
        // Turns off the delay that gathers small writes. The result is ignored because the
        // connection works without the option.
        setsockopt(candidate.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Hands the descriptor to the caller and leaves the caller's old -1 in candidate, so its
        // destructor closes nothing.
        std::swap(socket.fd, candidate.fd);
        error = nullptr;
        break;
    }
    freeaddrinfo(found);
    return error;
}

std::string RequestText(const HttpRequest& request, const PlainHttpAddress& address) {
    std::string text =
        request.method + " " + address.target + " HTTP/1.1\r\nHost: " + address.host +
        (address.port == "80" ? "" : ":" + address.port) + "\r\nConnection: close\r\n";
    bool accept = false;
    for (const auto& header : request.headers) {
        // Compared in lower case, so "ACCEPT:" from the caller also suppresses the default Accept
        // header.
        accept = accept || Lower(header).starts_with("accept:");
        text += header + "\r\n";
    }
    if (!accept)
        text += "Accept: */*\r\n";
    // An empty POST still announces "Content-Length: 0", which tells the server not to wait for a
    // body. A GET's body is not sent.
    if (request.method != "GET")
        text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    text += "\r\n";
    if (request.method != "GET")
        text += request.body;
    return text;
}

// Decodes a chunked body from `raw` at `at`; Incomplete until the last chunk has come.
AnswerRead Dechunk(const std::string& raw, size_t at, std::string& body) {
    // Decoding restarts from the first chunk on each call, so what an earlier, incomplete pass
    // appended must go.
    body.clear();
    for (;;) {
        const size_t lineEnd = raw.find("\r\n", at);
        if (lineEnd == std::string::npos)
            return AnswerRead::Incomplete;
        char* end = nullptr;
        const std::string sizeText = raw.substr(at, lineEnd - at);
        // Sizes are hexadecimal and parsing stops at the first other character, so "1a;x" gives 26
        // and the extension is ignored.
        const unsigned long long size = std::strtoull(sizeText.c_str(), &end, 16);
        if (end == sizeText.c_str() || size > raw.size())
            return AnswerRead::Malformed;
        at = lineEnd + 2;
        // The zero-size line is not yet the end: one more line break must follow, as in
        // "0\r\n\r\n".
        if (size == 0)
            return raw.find("\r\n", at) == std::string::npos ? AnswerRead::Incomplete
                                                             : AnswerRead::Complete;
        // Waits for the data and the line break behind it. For "5\r\nhello\r\n" starting at 0, at
        // is 3 here and 3 + 5 + 2 = 10 bytes are needed.
        if (raw.size() < at + size + 2)
            return AnswerRead::Incomplete;
        body.append(raw, at, size);
        at += size + 2;
    }
}

}  // namespace

bool ParsePlainHttpAddress(const std::string& url, PlainHttpAddress& address) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos || Lower(url.substr(0, scheme)) != "http")
        return false;
    const size_t hostStart = scheme + 3;
    // Without a path or query the search gives npos, and min turns that into the end of the URL.
    const size_t pathStart = std::min(url.find_first_of("/?", hostStart), url.size());
    const std::string authority = url.substr(hostStart, pathStart - hostStart);
    // Resets a reused address, so port "80" and target "/" hold unless the URL gives others.
    address = {};
    if (authority.empty() || authority.find_first_of("@ ") != std::string::npos)
        return false;
    size_t colon = authority.rfind(':');
    if (authority.front() == '[') {  // a bracketed IPv6 address
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        address.host = authority.substr(1, close - 1);
        // For "[::1]:7480" the bracket closes at 4, the host is "::1" and the port colon is at 5.
        // The earlier rfind cannot be used here, since in "[::1]" it would find a colon inside the
        // address.
        colon = close + 1 < authority.size() && authority[close + 1] == ':' ? close + 1
                                                                            : std::string::npos;
    } else {
        address.host = authority.substr(0, colon);
    }
    if (colon != std::string::npos) {
        address.port = authority.substr(colon + 1);
        // The order matters: at most five characters, all digits, keep stoi from throwing or
        // overflowing. The range check then refuses "65536".
        if (address.port.empty() || address.port.size() > 5 ||
            !std::all_of(address.port.begin(), address.port.end(),
                         [](unsigned char c) { return std::isdigit(c); }) ||
            std::stoi(address.port) > 65535)
            return false;
    }
    if (pathStart < url.size()) {
        address.target = url.substr(pathStart);
        if (address.target.front() == '?')
            address.target.insert(address.target.begin(), '/');
    }
    return !address.host.empty();
}

// Works from the start of raw on each call and keeps no position. With closed set it never returns
// Incomplete, which is what ends the read loop in Perform.
AnswerRead ParsePlainHttpAnswer(const std::string& raw, bool closed, HttpAnswer& answer) {
    const size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return closed ? AnswerRead::Malformed : AnswerRead::Incomplete;
    // "HTTP/1.1 200 OK"
    if (!raw.starts_with("HTTP/1.") || raw.size() < 12 || raw[8] != ' ')
        return AnswerRead::Malformed;
    const std::string code = raw.substr(9, 3);
    if (!std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); }))
        return AnswerRead::Malformed;
    answer.status = std::stol(code);
    bool chunked = false;
    // -1 stands for no Content-Length, which differs from 0, a complete and empty body.
    long long length = -1;
    size_t at = raw.find("\r\n") + 2;
    // The bound takes in the line break of the last header. In "HTTP/1.1 200 OK\r\nA: b\r\n\r\n"
    // headEnd is 21, and after "A: b" at becomes 23, which ends the loop.
    while (at < headEnd + 2) {
        const size_t lineEnd = raw.find("\r\n", at);
        const std::string line = Lower(raw.substr(at, lineEnd - at));
        at = lineEnd + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon);
        const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
        const std::string value = valueStart == std::string::npos ? "" : line.substr(valueStart);
        if (name == "transfer-encoding" && value.find("chunked") != std::string::npos)
            chunked = true;
        else if (name == "content-length") {
            char* end = nullptr;
            length = std::strtoll(value.c_str(), &end, 10);
            if (end == value.c_str() || length < 0)
                return AnswerRead::Malformed;
        }
    }
    const size_t bodyStart = headEnd + 4;
    // Answers that never carry a body.
    if ((answer.status >= 100 && answer.status < 200) || answer.status == 204 ||
        answer.status == 304) {
        answer.body.clear();
        return AnswerRead::Complete;
    }
    // Tested before the length, so chunked coding wins when an answer carries both headers.
    if (chunked) {
        const AnswerRead read = Dechunk(raw, bodyStart, answer.body);
        return read == AnswerRead::Incomplete && closed ? AnswerRead::Malformed : read;
    }
    if (length >= 0) {
        // With a length of 5 and 3 body bytes so far, the answer is incomplete while the
        // connection is open and malformed once it has closed. Bytes beyond the length are
        // dropped.
        if (raw.size() - bodyStart < static_cast<size_t>(length))
            return closed ? AnswerRead::Malformed : AnswerRead::Incomplete;
        answer.body = raw.substr(bodyStart, static_cast<size_t>(length));
        return AnswerRead::Complete;
    }
    // With neither chunks nor a length, only the server's close marks the end of the body; the
    // request's "Connection: close" asks for that.
    if (!closed)
        return AnswerRead::Incomplete;
    answer.body = raw.substr(bodyStart);
    return AnswerRead::Complete;
}

HttpAnswer PlainHttpTransport::Perform(const HttpRequest& request, long timeoutSeconds,
                                       const std::atomic<bool>& abort) {
    PlainHttpAddress address;
    if (!ParsePlainHttpAddress(request.url, address))
        return Failure(request.url.find("://") != std::string::npos &&
                               !Lower(request.url).starts_with("http://")
                           ? kUnsupported
                           : kBadUrl);
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    // With a timeout of 30 seconds connecting may wait until second 10, and sending and receiving
    // until second 30. With a timeout of 5 both deadlines are the same.
    const auto connectDeadline =
        std::min(deadline, start + std::chrono::seconds(kConnectTimeoutSeconds));
    Socket socket;
    if (const char* error = Connect(address, connectDeadline, abort, socket))
        return Failure(error);

    const std::string text = RequestText(request, address);
    for (size_t sent = 0; sent < text.size();) {
        // send may take just part of the text, hence the running offset. MSG_NOSIGNAL turns a
        // write to a closed connection into an error instead of a SIGPIPE, which by default ends
        // the process.
        const ssize_t n = send(socket.fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            const Wait wait = WaitFor(socket.fd, POLLOUT, deadline, abort);
            if (wait != Wait::Ready)
                return Failure(WaitError(wait, kSendFailed));
        } else {
            return Failure(kSendFailed);
        }
    }

    std::string raw;
    HttpAnswer answer;
    char buffer[16384];
    for (;;) {
        // Reads first and waits only when nothing is there. A result of 0 means the server has
        // closed, and it goes on to the parser as closed.
        const ssize_t n = recv(socket.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            raw.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            const Wait wait = WaitFor(socket.fd, POLLIN, deadline, abort);
            if (wait != Wait::Ready)
                return Failure(WaitError(wait, kReceiveFailed));
            continue;
        } else if (n < 0) {
            return Failure(kReceiveFailed);
        }
        // An incomplete pass may already have set the status in answer; that is harmless, as
        // answer is returned only once a pass is complete.
        const AnswerRead read = ParsePlainHttpAnswer(raw, n == 0, answer);
        if (read == AnswerRead::Complete)
            return answer;
        if (read == AnswerRead::Malformed)
            return Failure(raw.empty() ? kNothing : kBadReply);
    }
}

}  // namespace chess
