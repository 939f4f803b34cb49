/*
 * Probes a host with a TCP connect on a detached thread and brings the answer back through the
 * scheduler. Check queues the callback and starts a worker unless one is in flight; the worker
 * runs HostAnswers, then posts a closure that stores the result and calls the queued callbacks.
 * Worker and closure both hold the Shared block by shared_ptr, so it survives the Reachability
 * object, whose destructor nulls the pointers they test.
 */
#include "platform/device/reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/schedule/scheduler.h"

namespace chess {

// What the worker threads and the main thread share. `scheduler` is read by workers under the
// mutex; the other fields are touched on the main thread only.
struct Reachability::Shared {
    std::mutex mutex;
    Scheduler* scheduler = nullptr;
    Reachability* owner = nullptr;
    bool inFlight = false;
    std::vector<std::function<void(bool)>> waiting;
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// Starts a non-blocking connect and, when it is still in progress, polls for the outcome until the
// deadline. The socket is closed either way, since only the answer matters.
bool ConnectsBefore(const addrinfo& address, SteadyClock::time_point deadline) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd entry{fd, POLLOUT, 0};
        while (true) {
            // Recomputed on each pass, so a poll interrupted by a signal resumes with only the
            // time left. A remainder under 1 ms truncates to 0 and ends the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - SteadyClock::now());
            if (left.count() <= 0)
                break;
            const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0) {
                // A socket also becomes writable when its connect fails, so SO_ERROR decides: 0
                // means connected, ECONNREFUSED a closed port.
                int error = 0;
                socklen_t length = sizeof error;
                connected =
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
            break;
        }
    }
    ::close(fd);
    return connected;
}

}  // namespace

bool HostAnswers(const std::string& host, uint16_t port, double timeoutSeconds) {
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(timeoutSeconds));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool answers = false;
    // The addresses share one deadline: of 2 s, a first address that uses up 1.5 s leaves the next
    // at most 0.5 s of polling.
    for (const addrinfo* address = found; address != nullptr && !answers;
         address = address->ai_next)
        answers = ConnectsBefore(*address, deadline);
    ::freeaddrinfo(found);
    return answers;
}

Reachability::Reachability(Scheduler& scheduler, std::string host, uint16_t port,
                           double timeoutSeconds)
    : shared_(std::make_shared<Shared>()),
      host_(std::move(host)),
      port_(port),
      timeoutSeconds_(timeoutSeconds) {
    shared_->scheduler = &scheduler;
    shared_->owner = this;
}

Reachability::~Reachability() {
    // Waits out a worker that is just posting; any later one finds a null scheduler and returns.
    std::lock_guard lock(shared_->mutex);
    shared_->scheduler = nullptr;
    shared_->owner = nullptr;
    shared_->waiting.clear();
}

bool Reachability::IsChecking() const {
    return shared_->inFlight;
}

void Reachability::Check(std::function<void(bool reachable)> done) {
    if (done)
        shared_->waiting.push_back(std::move(done));
    if (shared_->inFlight)
        return;
    shared_->inFlight = true;
    // The worker owns copies of everything it reads, so it may outlive this object; a host
    // that resolves slowly never holds up the main thread or the destructor.
    std::thread([shared = shared_, host = host_, port = port_, timeout = timeoutSeconds_] {
        const bool reachable = HostAnswers(host, port, timeout);
        // Held through Post, so the destructor cannot finish between the null test and the call.
        std::lock_guard lock(shared->mutex);
        if (shared->scheduler == nullptr)
            return;
        shared->scheduler->Post([shared, reachable] {
            Reachability* owner = shared->owner;
            if (owner == nullptr)
                return;
            owner->reachable_ = reachable;
            // Clearing the flag and moving the list out first lets a listener call Check again:
            // that starts a new reading and leaves the list being walked untouched.
            shared->inFlight = false;
            auto waiting = std::move(shared->waiting);
            shared->waiting.clear();
            for (auto& listener : waiting)
                listener(reachable);
        });
    }).detach();
}

}  // namespace chess
