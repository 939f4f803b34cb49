/*
 * One thread does all the relaying: each turn of Run polls the wake descriptor, the client-facing
 * socket and one upstream socket per known client, then hands whatever arrived to Offer. Offer
 * settles a datagram's fate on arrival, dropping it or queueing it in pending_ with a due moment,
 * and SendDue ends the turn by sending what has come due. While the thread runs, flows_, pending_
 * and random_ are its own and need no lock; calls from other threads meet it only through mutex_
 * and the atomics. Delays are drawn per datagram, so jitter can reorder them.
 */
#pragma once
// A UDP relay with faults for the tests: clients send to the relay's loopback port, and it
// forwards each datagram to the target (each client through its own upstream socket, so the
// target sees distinct peers) and back, dropping a share of them, delaying each by a base
// plus a jitter, and dropping everything during a blackout. A seeded random source makes the
// faults repeatable. Header-only, on a thread of its own that sleeps in poll().

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace chess::testing {

struct FaultSettings {
    double loss = 0;      // share of datagrams dropped, each way
    // Applies in each direction, so 30 here adds about 60 to a round trip.
    double delayMs = 0;   // added to every datagram that passes
    double jitterMs = 0;  // the delay varies uniformly by up to this much either way
    uint32_t seed = 1;
};

class FaultRelay {
  public:
    using Clock = std::chrono::steady_clock;

    FaultRelay(uint16_t targetPort, FaultSettings settings)
        : settings_(settings), random_(settings.seed) {
        target_ = Loopback(targetPort);
        front_ = BoundSocket();
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        // The socket was bound to port 0, so the system chose the port and only getsockname can
        // tell which.
        getsockname(front_, reinterpret_cast<sockaddr*>(&bound), &length);
        port_ = ntohs(bound.sin_port);
        wake_ = eventfd(0, EFD_NONBLOCK);
        // Started last, because Run uses the sockets and the wake descriptor at once.
        thread_ = std::thread([this] { Run(); });
    }
    ~FaultRelay() {
        // Set before the write, so the woken thread finds it true. The join must precede the
        // closes, since Run still uses the descriptors until then; datagrams not yet due are
        // discarded.
        stop_ = true;
        const uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
        thread_.join();
        for (const Flow& flow : flows_)
            close(flow.upstream);
        close(front_);
        close(wake_);
    }
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    uint16_t Port() const { return port_; }
    // Drops every datagram, both ways, for the next `seconds`.
    void Blackout(double seconds) {
        std::lock_guard lock(mutex_);
        // A new call replaces the earlier end rather than extending it, so a value of 0 ends a
        // running blackout.
        blackoutUntil_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds));
    }
    size_t Forwarded() const { return forwarded_; }
    size_t Dropped() const { return dropped_; }

  private:
    struct Flow {
        sockaddr_in client;
        int upstream;
    };
    struct Pending {
        Clock::time_point due;
        // The client's upstream socket on the way out, front_ on the way back, so replies reach
        // the client from the port it sent to.
        int socket;
        sockaddr_in to;
        std::string data;
    };

    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static int BoundSocket() {
        // Non-blocking, because Run reads each socket until it is empty and must then get an error
        // instead of waiting.
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const sockaddr_in any = Loopback(0);
        bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any);
        return fd;
    }
    static bool Same(const sockaddr_in& a, const sockaddr_in& b) {
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }

    // Drops it, or queues it for its due moment.
    void Offer(int socket, const sockaddr_in& to, std::string data) {
        const Clock::time_point now = Clock::now();
        {
            std::lock_guard lock(mutex_);
            // Tested before any random draw, so blackout drops do not advance the random sequence.
            if (now < blackoutUntil_) {
                ++dropped_;
                return;
            }
        }
        // The draw lies in [0, 1), so a loss of 0 drops nothing and a loss of 1 everything.
        if (std::uniform_real_distribution<double>(0, 1)(random_) < settings_.loss) {
            ++dropped_;
            return;
        }
        const double jitter = std::uniform_real_distribution<double>(-settings_.jitterMs,
                                                                     settings_.jitterMs)(random_);
        // Jitter may exceed the base: with delay 10 and jitter 20 the sum runs from -10 to 30, and
        // negative values become 0.
        const double delay = std::max(0.0, settings_.delayMs + jitter);
        pending_.push_back({now + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double, std::milli>(delay)),
                            socket, to, std::move(data)});
    }

    void SendDue() {
        const Clock::time_point now = Clock::now();
        // Moves due entries to the back, keeping arrival order in both groups. At time 6, dues 5,
        // 9, 3 become 9, 5, 3: the last two are sent in that order and 9 stays.
        auto due = std::stable_partition(pending_.begin(), pending_.end(),
                                         [now](const Pending& p) { return p.due > now; });
        for (auto it = due; it != pending_.end(); ++it) {
            sendto(it->socket, it->data.data(), it->data.size(), 0,
                   reinterpret_cast<const sockaddr*>(&it->to), sizeof it->to);
            ++forwarded_;
        }
        pending_.erase(due, pending_.end());
    }

    int WaitMs() const {
        if (pending_.empty())
            return -1;
        const auto next =
            std::min_element(pending_.begin(), pending_.end(),
                             [](const Pending& a, const Pending& b) { return a.due < b.due; });
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next->due - Clock::now());
        // The cast drops fractions, so 1 is added to avoid waking early and spinning: 2.7 ms left
        // waits 3. An overdue entry gives 0, as a negative timeout would make poll wait without
        // limit.
        return static_cast<int>(std::max<int64_t>(0, wait.count() + 1));
    }

    void Run() {
        char buffer[65536];
        while (!stop_) {
            // Rebuilt each turn because flows_ can grow; the entry at index i, from 2 on, belongs
            // to flows_[i - 2].
            std::vector<pollfd> fds = {{wake_, POLLIN, 0}, {front_, POLLIN, 0}};
            for (const Flow& flow : flows_)
                fds.push_back({flow.upstream, POLLIN, 0});
            poll(fds.data(), fds.size(), WaitMs());
            if (fds[1].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t length = sizeof from;
                ssize_t got;
                // Zero counts as success, since an empty UDP datagram is valid and is relayed too.
                while ((got = recvfrom(front_, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&from), &length)) >= 0) {
                    Offer(UpstreamOf(from), target_, std::string(buffer, static_cast<size_t>(got)));
                    length = sizeof from;
                }
            }
            // Clients added just above have no entry in fds yet; they were appended, so the
            // indexes still match, and they are polled from the next turn.
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const Flow& flow = flows_[i - 2];
                ssize_t got;
                while ((got = recv(flow.upstream, buffer, sizeof buffer, 0)) >= 0)
                    Offer(front_, flow.client, std::string(buffer, static_cast<size_t>(got)));
            }
            SendDue();
        }
    }

    int UpstreamOf(const sockaddr_in& client) {
        for (const Flow& flow : flows_)
            if (Same(flow.client, client))
                return flow.upstream;
        // A new client's socket stays open until the destructor, so the target sees the same peer
        // throughout.
        flows_.push_back({client, BoundSocket()});
        return flows_.back().upstream;
    }

    FaultSettings settings_;
    std::mt19937 random_;
    sockaddr_in target_{};
    int front_ = -1;
    int wake_ = -1;
    uint16_t port_ = 0;
    std::vector<Flow> flows_;
    std::vector<Pending> pending_;
    std::mutex mutex_;
    Clock::time_point blackoutUntil_{};
    std::atomic<bool> stop_{false};
    std::atomic<size_t> forwarded_{0};
    std::atomic<size_t> dropped_{0};
    std::thread thread_;
};

}  // namespace chess::testing
