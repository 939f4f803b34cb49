/*
 * Moves each connection between three places: parked_ while it waits for a request head, an
 * address's waiting queue while that address has its full share of workers, and a pool job while
 * it is served. Admit parks a new socket, the event thread peeks at arriving bytes and dispatches
 * complete heads, and Serve then parks the connection again or releases it. Ownership travels with
 * the unique_ptr, so a connection is in one place at a time. The maps, counters and stopping_ are
 * guarded by mutex_, which is not held while a request is served or while the event thread sleeps.
 */
#include "backend/api/connection_front.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/log/log.h"

namespace chess::backend {

namespace {

using Clock = std::chrono::steady_clock;

// Large enough for any head httplib accepts (its request line and header lines are bounded);
// a fuller buffer without the head's end goes to a worker, which refuses it.
constexpr size_t kHeadPeekBytes = 16 * 1024;
constexpr size_t kReadBufferBytes = 4096;
constexpr auto kReportInterval = std::chrono::seconds(10);

// For a family other than IPv4 or IPv6 the text stays empty and the port is 0. The text is the key
// of addresses_, so such connections are counted together under one entry.
std::string AddressText(const sockaddr_storage& address, int& port) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
        port = ntohs(v6.sin6_port);
    } else {
        port = 0;
    }
    return text.data();
}

// Rounds up, so 0.4 ms left becomes 1 and not 0, which would make the event loop spin until the
// deadline passed. A deadline already past gives 0, never a negative number, which poll and
// epoll_wait would take as waiting forever. The upper bound of one day, 86,400,000 ms, fits an
// int.
int Milliseconds(Clock::duration duration) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    return static_cast<int>(std::clamp<int64_t>(ms, 0, 24 * 3600 * 1000));
}

}  // namespace

// A connection's socket as httplib reads and writes it: buffered reads that give up at the
// request's deadline, writes that wait for room at most the write timeout.
class ConnectionStream final : public httplib::Stream {
  public:
    // Keeps a reference to the limits, which must outlive the stream; ConnectionFront passes its
    // own limits_ member.
    ConnectionStream(int fd, const FrontLimits& limits) : fd_(fd), limits_(limits) {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            remote_ = AddressText(address, remotePort_);
        length = sizeof(address);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            local_ = AddressText(address, localPort_);
    }

    void StartRequest(Clock::time_point deadline) { deadline_ = deadline; }
    bool HasBuffered() const { return begin_ < end_; }
    const std::string& Remote() const { return remote_; }

    bool is_readable() const override { return HasBuffered() || WaitFor(POLLIN, ReadWait()); }
    bool is_writable() const override { return WaitFor(POLLOUT, limits_.writeTimeoutSeconds); }

    // A small read may pull in more than the caller asked for, even the start of the next request.
    // Those bytes have left the socket, so epoll will not report them; Park checks HasBuffered for
    // this reason.
    ssize_t read(char* ptr, size_t size) override {
        if (!HasBuffered()) {
            if (!WaitFor(POLLIN, ReadWait()))
                return -1;
            // A large read goes straight to the caller; small ones fill the buffer.
            if (size >= buffer_.size())
                return Receive(ptr, size);
            const ssize_t got = Receive(buffer_.data(), buffer_.size());
            if (got <= 0)
                return got;
            begin_ = 0;
            end_ = static_cast<size_t>(got);
        }
        const size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_.data() + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        size_t sent = 0;
        while (sent < size) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
            // would end the process. MSG_DONTWAIT makes a full socket return EAGAIN, so the
            // waiting happens in WaitFor.
            const ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!WaitFor(POLLOUT, limits_.writeTimeoutSeconds))
                    break;
            } else {
                break;
            }
        }
        return sent > 0 ? static_cast<ssize_t>(sent) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = remote_;
        port = remotePort_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = local_;
        port = localPort_;
    }
    socket_t socket() const override { return fd_; }

  private:
    // Milliseconds a read may wait: the read timeout, cut at the request's deadline.
    int ReadWait() const {
        // With 3.2 seconds left and a read timeout of 10 seconds this waits 3200 ms. Past the
        // deadline it is 0, so only bytes that have already arrived can still be read.
        const auto left = deadline_ - Clock::now();
        return std::min(Milliseconds(left), limits_.readTimeoutSeconds * 1000);
    }

    bool WaitFor(short events, int milliseconds) const {
        pollfd entry{fd_, events, 0};
        int ready;
        do {
            ready = ::poll(&entry, 1, milliseconds);
        } while (ready < 0 && errno == EINTR);
        // A hang-up or an error counts as ready, so the following recv or send reports it at once.
        return ready > 0 && (entry.revents & (events | POLLHUP | POLLERR)) != 0;
    }

    ssize_t Receive(char* ptr, size_t size) {
        ssize_t got;
        do {
            got = ::recv(fd_, ptr, size, MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        return got;
    }

    int fd_;
    const FrontLimits& limits_;
    std::string remote_;
    int remotePort_ = 0;
    std::string local_;
    int localPort_ = 0;
    Clock::time_point deadline_{};
    std::array<char, kReadBufferBytes> buffer_{};
    size_t begin_ = 0;
    size_t end_ = 0;
};

// While the connection is parked, its deadline is also part of its key in deadlines_. Change both
// together, or the old entry can no longer be found and erased.
struct ConnectionFront::Connection {
    Connection(int fd, const FrontLimits& limits) : fd(fd), stream(fd, limits) {}
    int fd;
    ConnectionStream stream;
    Clock::time_point deadline{};
    bool requestStarted = false;  // bytes of the next request have arrived
    int served = 0;
};

ConnectionFront::ConnectionFront(const FrontLimits& limits, ServeRequest serve)
    : limits_(limits),
      serve_(std::move(serve)),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      peek_(kHeadPeekBytes),
      pool_(static_cast<size_t>(std::max(1, limits.workers))) {
    // The wake descriptor is level-triggered, unlike the connections: it keeps reporting until
    // EventLoop drains it. The thread starts last because EventLoop uses the descriptors at once.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    events_ = std::thread([this] { EventLoop(); });
}

// Stop has to come first: the event thread and the workers use both descriptors until it returns.
ConnectionFront::~ConnectionFront() {
    Stop();
    ::close(wake_);
    ::close(epoll_);
}

void ConnectionFront::Admit(int fd) {
    auto connection = std::make_unique<Connection>(fd, limits_);
    std::lock_guard lock(mutex_);
    AddressState& address = addresses_[connection->stream.Remote()];
    // A refused socket is closed directly and not through Release, which would lower an open count
    // that was never raised. The lookup above may have created the address's entry, so an unused
    // one is erased again.
    if (stopping_ || address.open >= limits_.connectionsPerAddress) {
        if (address.open == 0)
            addresses_.erase(connection->stream.Remote());
        ::close(fd);
        ++refused_;
        return;
    }
    ++address.open;
    Park(std::move(connection), Clock::now() + std::chrono::seconds(limits_.requestSeconds));
}

// The order matters: the flag stops new dispatches, the event thread is joined, the waiting
// connections are closed, and then the pool is drained. The pool is shut down without the mutex
// because each running Serve needs it to finish. A second call returns at once.
void ConnectionFront::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
    }
    Wake();
    if (events_.joinable())
        events_.join();
    std::vector<std::unique_ptr<Connection>> closing;
    {
        std::lock_guard lock(mutex_);
        for (auto& [fd, connection] : parked_)
            closing.push_back(std::move(connection));
        parked_.clear();
        deadlines_.clear();
        for (auto& [name, address] : addresses_) {
            for (auto& connection : address.waiting)
                closing.push_back(std::move(connection));
            address.waiting.clear();
        }
        // Release can erase entries of addresses_, so the connections are collected first and
        // released only after the loop over that map has ended.
        for (auto& connection : closing)
            Release(std::move(connection));
    }
    // Requests in service finish and close their connections.
    pool_.shutdown();
}

// Takes a connection that epoll is not watching. Bytes that reached the socket before it was added
// are not lost, since adding a descriptor that is already readable reports it once.
void ConnectionFront::Park(std::unique_ptr<Connection> connection, Clock::time_point deadline) {
    // Bytes of the next request already read with the last one: serve them now.
    if (connection->stream.HasBuffered()) {
        connection->requestStarted = true;
        connection->deadline = Clock::now() + std::chrono::seconds(limits_.requestSeconds);
        Dispatch(std::move(connection));
        return;
    }
    const int fd = connection->fd;
    connection->deadline = deadline;
    connection->requestStarted = false;
    epoll_event event{};
    // Edge-triggered: each arrival of bytes reports once, so a partial head that stays in the
    // socket does not report again until more bytes come.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    event.data.fd = fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        log::Debug("Connection closed: it cannot be watched");
        Release(std::move(connection));
        return;
    }
    deadlines_.emplace(deadline, fd);
    parked_.emplace(fd, std::move(connection));
    // The event thread may be asleep until a later deadline. If it sleeps until second 10 and a
    // keep-alive connection is parked until second 6, it must be woken to compute a shorter
    // timeout.
    if (deadline < wakeAt_) {
        wakeAt_ = deadline;
        Wake();
    }
}

void ConnectionFront::Dispatch(std::unique_ptr<Connection> connection) {
    if (stopping_) {
        Release(std::move(connection));
        return;
    }
    AddressState& address = addresses_[connection->stream.Remote()];
    // With a limit of 4, an address's fifth request waits here without holding a worker, so other
    // addresses can still use the pool. Serve starts it when one of the four ends.
    if (address.serving >= limits_.workersPerAddress) {
        address.waiting.push_back(std::move(connection));
        return;
    }
    ++address.serving;
    // The pool's jobs are copyable functions; the connection rides in a shared holder.
    auto held = std::make_shared<std::unique_ptr<Connection>>(std::move(connection));
    pool_.enqueue([this, held] { Serve(std::move(*held)); });
}

void ConnectionFront::Release(std::unique_ptr<Connection> connection) {
    ::shutdown(connection->fd, SHUT_RDWR);
    ::close(connection->fd);
    // Each call must match one increment of open in Admit. The entry is dropped only when nothing
    // is open or in service, which keeps addresses_ from growing with every address ever seen.
    const auto found = addresses_.find(connection->stream.Remote());
    if (found != addresses_.end() && --found->second.open <= 0 && found->second.serving == 0)
        addresses_.erase(found);
}

void ConnectionFront::Serve(std::unique_ptr<Connection> connection) {
    Connection& c = *connection;
    // The deadline set while the head was awaited carries over, so head and body share one
    // allowance: if the head of a new connection took 7 of 10 seconds, 3 are left for the body.
    // Time spent in the waiting queue counts as well.
    const auto deadline =
        c.requestStarted ? c.deadline : Clock::now() + std::chrono::seconds(limits_.requestSeconds);
    c.stream.StartRequest(deadline);
    bool closed = false;
    const bool last = c.served + 1 >= limits_.keepAliveRequests;
    const bool served = serve_(c.stream, last, closed);
    ++c.served;

    std::lock_guard lock(mutex_);
    AddressState& address = addresses_[c.stream.Remote()];
    --address.serving;
    // The freed slot goes to the oldest waiting connection before this one is parked. Park may
    // dispatch at once when bytes are buffered, and would otherwise take the slot ahead of the
    // queue.
    if (!address.waiting.empty()) {
        auto next = std::move(address.waiting.front());
        address.waiting.pop_front();
        Dispatch(std::move(next));
    }
    if (served && !closed && !last && !stopping_) {
        Park(std::move(connection), Clock::now() + std::chrono::seconds(limits_.keepAliveSeconds));
    } else {
        Release(std::move(connection));
    }
}

void ConnectionFront::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof(one));
}

void ConnectionFront::HandleReadable(int fd, Clock::time_point now) {
    const auto found = parked_.find(fd);
    if (found == parked_.end())
        return;
    Connection& c = *found->second;
    // Peeking leaves the bytes in the socket, so the worker's stream reads the request from its
    // first byte.
    const ssize_t got = ::recv(fd, peek_.data(), peek_.size(), MSG_PEEK | MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    const std::string_view bytes(peek_.data(), got > 0 ? static_cast<size_t>(got) : 0);
    const bool complete =
        bytes.find("\r\n\r\n") != std::string_view::npos || bytes.size() == peek_.size();
    if (got > 0 && !complete) {
        if (!c.requestStarted) {
            c.requestStarted = true;
            const auto deadline = now + std::chrono::seconds(limits_.requestSeconds);
            if (deadline < c.deadline) {
                deadlines_.erase({c.deadline, fd});
                c.deadline = deadline;
                deadlines_.emplace(deadline, fd);
            }
        }
        return;
    }
    auto connection = std::move(found->second);
    parked_.erase(found);
    deadlines_.erase({connection->deadline, fd});
    // A connection in service is not watched. If it stayed registered, Park's later EPOLL_CTL_ADD
    // would fail and the connection would be closed.
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    if (got <= 0) {
        Release(std::move(connection));  // closed by the peer, or failed
        return;
    }
    if (!connection->requestStarted) {
        connection->requestStarted = true;
        connection->deadline = now + std::chrono::seconds(limits_.requestSeconds);
    }
    Dispatch(std::move(connection));
}

void ConnectionFront::ExpireParked(Clock::time_point now) {
    // The set is ordered by time, so the loop ends at the first deadline still ahead.
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const int fd = deadlines_.begin()->second;
        deadlines_.erase(deadlines_.begin());
        const auto found = parked_.find(fd);
        if (found == parked_.end())
            continue;
        auto connection = std::move(found->second);
        parked_.erase(found);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        // Only a connection with part of a request counts as slow; an idle keep-alive connection
        // ends without being counted.
        if (connection->requestStarted)
            ++expired_;
        Release(std::move(connection));
    }
    // Refusals and slow requests come in floods from one address: one line now and then.
    if ((refused_ > 0 || expired_ > 0) && now - lastReport_ >= kReportInterval) {
        if (refused_ > 0) {
            log::Debug("Connections refused, too many from one address: " +
                       std::to_string(refused_));
        }
        if (expired_ > 0) {
            log::Debug("Connections closed, request not received in time: " +
                       std::to_string(expired_));
        }
        refused_ = 0;
        expired_ = 0;
        lastReport_ = now;
    }
}

// Holds the mutex except during epoll_wait, so the handlers it calls run locked. A wake-up written
// while events are being handled stays in the eventfd counter and makes the next wait return at
// once.
void ConnectionFront::EventLoop() {
    std::array<epoll_event, 256> events{};
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point next =
            deadlines_.empty() ? Clock::time_point::max() : deadlines_.begin()->first;
        wakeAt_ = next;
        const int timeout =
            next == Clock::time_point::max() ? -1 : Milliseconds(next - Clock::now());
        lock.unlock();
        const int count =
            epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
        lock.lock();
        if (count < 0 && errno != EINTR) {
            log::Debug("Connection front stopped: waiting for sockets failed");
            break;
        }
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < count; ++i) {
            if (events[i].data.fd == wake_) {
                uint64_t drained = 0;
                [[maybe_unused]] const ssize_t got = ::read(wake_, &drained, sizeof(drained));
            } else {
                HandleReadable(events[i].data.fd, now);
            }
        }
        ExpireParked(now);
    }
}

}  // namespace chess::backend
