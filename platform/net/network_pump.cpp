#include "platform/net/network_pump.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/log/log.h"
#include "platform/net/network_layer.h"

namespace chess::net {

namespace {
// ENet sends its pings every half second and resends unanswered messages on its own timers;
// servicing this often keeps them on time without a busy loop.
constexpr double kTimerServiceSeconds = 0.25;
}  // namespace

// What the watcher thread and the main thread share. `owner` is read and written on the main
// thread only (by posted actions); the rest under the mutex.
struct NetworkPump::Shared {
    std::mutex mutex;
    std::condition_variable armedChanged;
    std::vector<int> sockets;
    bool armed = false;  // the main thread has serviced the layer since the last report
    bool stop = false;
    int interrupt[2] = {-1, -1};  // a pipe that ends the watcher's poll early
    NetworkPump* owner = nullptr;

    void Interrupt() const {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(interrupt[1], &byte, 1);
    }
};

NetworkPump::NetworkPump(Scheduler& scheduler, NetworkLayer& network)
    : scheduler_(scheduler), network_(network), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    if (::pipe2(shared_->interrupt, O_CLOEXEC | O_NONBLOCK) != 0) {
        log::Debug("Network watcher not started: no pipe");
        shared_->interrupt[0] = shared_->interrupt[1] = -1;
    } else {
        watcher_ = std::thread([this, shared = shared_] {
            std::unique_lock lock(shared->mutex);
            for (;;) {
                shared->armedChanged.wait(lock, [&] { return shared->armed || shared->stop; });
                if (shared->stop)
                    return;
                std::vector<pollfd> entries{pollfd{shared->interrupt[0], POLLIN, 0}};
                for (int socket : shared->sockets)
                    entries.push_back(pollfd{socket, POLLIN, 0});
                lock.unlock();
                const int ready = ::poll(entries.data(), entries.size(), -1);
                char drain[64];
                while (::read(shared->interrupt[0], drain, sizeof drain) > 0) {
                }
                lock.lock();
                if (shared->stop)
                    return;
                bool traffic = false;
                for (size_t i = 1; ready > 0 && i < entries.size(); ++i)
                    traffic |= (entries[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
                if (!traffic)
                    continue;  // interrupted: new sockets, or stopping
                shared->armed = false;
                scheduler_.Post([shared] {
                    if (shared->owner)
                        shared->owner->ServiceNow();
                });
            }
        });
    }
    network_.SetWorkQueuedHook([this] { PostService(); });
    timers_ = scheduler_.Start(0, [this]() -> std::optional<double> {
        ServiceNow();
        return kTimerServiceSeconds;
    });
}

NetworkPump::~NetworkPump() {
    timers_.Stop();
    network_.SetWorkQueuedHook(nullptr);
    shared_->owner = nullptr;
    if (watcher_.joinable()) {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->stop = true;
        }
        shared_->armedChanged.notify_one();
        shared_->Interrupt();
        watcher_.join();
    }
    for (int fd : shared_->interrupt)
        if (fd >= 0)
            ::close(fd);
}

void NetworkPump::PostService() {
    if (servicePosted_)
        return;
    servicePosted_ = true;
    scheduler_.Post([shared = shared_] {
        if (NetworkPump* pump = shared->owner) {
            pump->servicePosted_ = false;
            pump->ServiceNow();
        }
    });
}

void NetworkPump::ServiceNow() {
    network_.Service();
    ++services_;
    if (network_.HasQueuedWork())
        PostService();
    if (shared_->interrupt[1] < 0)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        std::vector<int> sockets = network_.SocketHandles();
        const bool changed = sockets != shared_->sockets;
        shared_->sockets = std::move(sockets);
        const bool wasArmed = shared_->armed;
        shared_->armed = true;
        if (wasArmed && !changed)
            return;  // the watcher is already waiting on these sockets
        if (changed && wasArmed)
            shared_->Interrupt();
    }
    shared_->armedChanged.notify_one();
}

}  // namespace chess::net
