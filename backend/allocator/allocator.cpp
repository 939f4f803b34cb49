/*
 * Starts and stops match servers as child processes of this backend, each with a UDP port and a
 * row in the store. Allocate hands out a warm server from the pool or starts a new one and waits
 * until the store shows it ready. One thread reaps servers that exited or that nobody joined,
 * another refills the pool. Both share children_ with the callers under mutex_, and changed_ wakes
 * whoever waits. Start must run before allocations, since it sets the agent URL and environment
 * that new servers receive.
 */
#include "backend/allocator/allocator.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "backend/accounts/crypto.h"
#include "backend/accounts/validation.h"
#include "backend/allocator/server_process.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

using namespace std::chrono_literals;

// The longest pause between two passes of ReapLoop; a notify on changed_ starts the next one
// sooner.
constexpr auto kReapPeriod = 100ms;
// The ready report may reach another backend process, which cannot notify changed_ here, so
// StartServer rereads the store at this interval.
constexpr auto kReadyPoll = 25ms;
constexpr auto kPoolRetry = 2s;
constexpr int kStopGraceMs = 2000;

// Digits only, so signs and spaces fail. The limit of five digits keeps the value at 99999 or
// less, which std::stoi can convert without throwing. On failure out is left as it was.
bool ParseNumber(const std::string& text, int& out) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return true;
}

}  // namespace

// Reads "name=path,name=path". Empty text gives an empty map and true, and one trailing comma is
// accepted, but an empty entry between commas fails. On false the map may already hold the entries
// before the bad one.
bool ParseBuilds(const std::string& text, std::map<std::string, std::string>& builds) {
    builds.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        const size_t equals = entry.find('=');
        if (equals == std::string::npos || equals + 1 == entry.size() ||
            !IsValidName(entry.substr(0, equals))) {
            return false;
        }
        // Only the first "=" splits, so a path may contain more of them. A name given twice keeps
        // its last path.
        builds[entry.substr(0, equals)] = entry.substr(equals + 1);
        start = end + 1;
    }
    return true;
}

// "7000-7100" gives 7000 and 7100. A second dash lands in the second number and fails there. The
// bounds are checked after parsing, so "80-90" returns false with first and last already written.
bool ParsePortRange(const std::string& text, int& first, int& last) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || !ParseNumber(text.substr(0, dash), first) ||
        !ParseNumber(text.substr(dash + 1), last)) {
        return false;
    }
    return first >= 1024 && last <= 65535 && first <= last;
}

Allocator::Allocator(AllocatorSettings settings, MultiplayerStore& store,
                     std::function<int64_t()> now)
    : settings_(std::move(settings)), store_(store), now_(std::move(now)) {}

// Order matters: stopping_ makes both loops and a waiting StartServer give up, and joining the
// threads ensures that neither touches children_ when it is emptied.
Allocator::~Allocator() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (pool_.joinable())
        pool_.join();
    if (reaper_.joinable())
        reaper_.join();
    // Every server this process started ends with it: a polite stop, then a kill.
    std::map<std::string, Child> children;
    {
        std::lock_guard lock(mutex_);
        children.swap(children_);
    }
    // The negative pid signals the whole process group, so anything the server started in its
    // group is told to stop too.
    for (const auto& [id, child] : children)
        kill(-child.pid, SIGTERM);
    // One deadline for all children, set after every one has been signalled, so the grace period
    // is two seconds in total and not per server.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
    for (const auto& [id, child] : children) {
        while (!HasExited(child.pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (!HasExited(child.pid))
            KillAndReap(child.pid);
        // An exception leaving a destructor would end the program, and the remaining children
        // would not be stopped.
        try {
            store_.DeleteServer(id);
        } catch (const std::exception&) {
            log::Debug("Match server record not removed at stop");
        }
    }
}

void Allocator::Start(const std::string& agentUrl, std::vector<std::string> environment) {
    // Set before the threads start, because StartServer reads both from the pool thread.
    settings_.agentUrl = agentUrl;
    settings_.environment = std::move(environment);
    if (const int forgotten = ReconcileStoredServers(); forgotten > 0) {
        log::Debug("Match servers of a stopped backend forgotten: " + std::to_string(forgotten));
    }
    reaper_ = std::thread([this] { ReapLoop(); });
    if (settings_.poolSize <= 0)
        return;
    const auto build = settings_.builds.find(settings_.poolBuild);
    // Checked once here, since a missing program would otherwise make PoolLoop fail again after
    // every retry pause. The reaper runs in any case, as servers are also started on demand.
    if (build == settings_.builds.end() || access(build->second.c_str(), X_OK) != 0) {
        log::Debug("Warm pool off: the pool's build has no program to start");
        return;
    }
    pool_ = std::thread([this] { PoolLoop(); });
}

AllocationFailure Allocator::CheckRequest(const std::string& buildId,
                                          const std::vector<std::string>& preferredRegions) const {
    if (!settings_.builds.contains(buildId))
        return AllocationFailure::UnknownBuild;
    if (!preferredRegions.empty() && std::find(preferredRegions.begin(), preferredRegions.end(),
                                               settings_.region) == preferredRegions.end()) {
        return AllocationFailure::RegionUnavailable;
    }
    return AllocationFailure::None;
}

AllocationResult Allocator::Allocate(const std::string& sessionId, const std::string& buildId,
                                     const std::vector<std::string>& preferredRegions) {
    return Timed([&] { return AllocateNow(sessionId, buildId, preferredRegions); });
}

AllocationResult Allocator::AllocateNow(const std::string& sessionId, const std::string& buildId,
                                        const std::vector<std::string>& preferredRegions) {
    if (const AllocationFailure failure = CheckRequest(buildId, preferredRegions);
        failure != AllocationFailure::None) {
        return {failure, {}};
    }
    // A pooled server first: it is running and ready, so only its session is written.
    for (;;) {
        std::string serverId;
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, child] : children_) {
                if (child.pooled && child.buildId == buildId) {
                    // Claimed under the lock, so two allocations cannot take the same server. The
                    // store is then written without the lock.
                    child.pooled = false;
                    serverId = id;
                    break;
                }
            }
        }
        if (serverId.empty())
            break;
        changed_.notify_all();  // the pool keeper starts a replacement
        if (store_.AssignSession(serverId, sessionId)) {
            {
                std::lock_guard lock(mutex_);
                // Looked up again because the reaper may have removed the server meanwhile.
                // assignedAt restarts the unjoined clock, so time spent in the pool does not count
                // against the players.
                if (auto found = children_.find(serverId); found != children_.end()) {
                    found->second.sessionId = sessionId;
                    found->second.assignedAt = now_();
                }
            }
            if (auto record = store_.FindServer(serverId))
                return {AllocationFailure::None, *record};
        }
        // The session already has a server, so the claimed one goes back to the pool. Otherwise
        // the loop tries the next pooled server.
        if (store_.FindServerBySession(sessionId)) {
            std::lock_guard lock(mutex_);
            if (auto found = children_.find(serverId); found != children_.end())
                found->second.pooled = true;
            return {AllocationFailure::SessionTaken, {}};
        }
    }
    return StartServer(buildId, sessionId, false);
}

// The caller holds mutex_, which the unnamed parameter documents. Returns the port, -1 when the
// session already has a server, or nothing when no port could be had. On success the row is
// already in the store.
std::optional<int> Allocator::ReservePort(std::unique_lock<std::mutex>&, ServerRecord& record) {
    const int count = settings_.lastPort - settings_.firstPort + 1;
    for (int i = 0; i < count; ++i) {
        // The search starts after the last port given out and wraps round, so a port just freed is
        // not reused at once. With ports 7000 to 7009 and nextPort_ 8, i = 3 gives 7001, and
        // nextPort_ becomes 2.
        const int port = settings_.firstPort + (nextPort_ + i) % count;
        // A child that was just started may not have bound its port yet, so the system's answer
        // alone is not enough.
        const bool ours =
            std::any_of(children_.begin(), children_.end(),
                        [port](const auto& entry) { return entry.second.port == port; });
        if (ours || !IsUdpPortFree(port))
            continue;
        record.port = port;
        if (store_.InsertServer(record)) {
            nextPort_ = (nextPort_ + i + 1) % count;
            return port;
        }
        // Either another backend process on this host holds the port, or the session is taken.
        if (record.sessionId && store_.FindServerBySession(*record.sessionId))
            return -1;
    }
    return std::nullopt;
}

AllocationResult Allocator::StartServer(const std::string& buildId,
                                        const std::optional<std::string>& sessionId, bool forPool) {
    ServerRecord record;
    record.serverId = NewToken();
    record.buildId = buildId;
    record.sessionId = sessionId;
    record.address = settings_.address;
    record.region = settings_.region;
    record.state = ServerState::Starting;
    record.createdAt = now_();

    // Held without a break until the child is in children_, so parallel starts cannot exceed
    // maxServers or choose the same port.
    std::unique_lock lock(mutex_);
    if (stopping_)
        return {AllocationFailure::StartFailed, {}};
    if (static_cast<int>(children_.size()) >= settings_.maxServers) {
        log::Debug("Match server refused: too many running");
        return {AllocationFailure::TooManyServers, {}};
    }
    const auto port = ReservePort(lock, record);
    if (!port) {
        log::Debug("Match server refused: no free port");
        return {AllocationFailure::NoFreePort, {}};
    }
    if (*port < 0)
        return {AllocationFailure::SessionTaken, {}};
    const pid_t pid = StartProcess({settings_.builds.at(buildId), "--port", std::to_string(*port),
                                    "--agent", settings_.agentUrl, "--server-id", record.serverId},
                                   settings_.environment);
    // The row was inserted by ReservePort and would keep the port taken, so it has to go.
    if (pid < 0) {
        lock.unlock();
        store_.DeleteServer(record.serverId);
        log::Debug("Match server could not be started");
        return {AllocationFailure::StartFailed, {}};
    }
    record.pid = pid;
    // All flags start as false: the server cannot be handed out from the pool before it is ready.
    // From here on the reaper watches it.
    children_[record.serverId] = Child{pid, *port, buildId, false, false, sessionId, now_(), false};
    lock.unlock();
    store_.SetServerPid(record.serverId, pid);
    lock.lock();

    // Wait for the ready report, which any backend process may take: the store tells.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(settings_.readySeconds);
    while (std::chrono::steady_clock::now() < deadline && !stopping_) {
        // The reaper or Release took the child out while the lock was free. Whoever removes it
        // also deletes the row, so nothing is left to clean up here.
        if (!children_.contains(record.serverId)) {
            log::Debug("Match server exited before it was ready");
            return {AllocationFailure::StartFailed, {}};
        }
        lock.unlock();
        auto stored = store_.FindServer(record.serverId);
        lock.lock();
        if (stored && stored->state != ServerState::Starting) {
            // The lock was released for the store call, so the child may be gone even though its
            // row says ready. In that case the next turn of the loop reports the failure.
            if (auto found = children_.find(record.serverId); found != children_.end()) {
                found->second.ready = true;
                found->second.pooled = forPool;
                stored->pid = pid;
                return {AllocationFailure::None, *stored};
            }
        }
        changed_.wait_for(lock, kReadyPoll);
    }
    // Not ready in time, or the backend stops: the process goes, and so does its slot.
    const bool stopping = stopping_;
    // Taken out before the kill, so the reaper does not handle the same process as well.
    children_.erase(record.serverId);
    lock.unlock();
    KillAndReap(pid);
    store_.DeleteServer(record.serverId);
    if (stopping) {
        log::Debug("Match server start given up: the backend stops");
        return {AllocationFailure::StartFailed, {}};
    }
    log::Debug("Match server did not report ready in time");
    return {AllocationFailure::NotReady, {}};
}

// Must be called without mutex_, which it locks itself. An id that is not among this process's
// children is ignored, so a second call does nothing. Erasing first keeps the reaper from counting
// the same end again.
void Allocator::Release(const std::string& serverId) {
    pid_t pid = -1;
    {
        std::lock_guard lock(mutex_);
        const auto found = children_.find(serverId);
        if (found == children_.end())
            return;
        pid = found->second.pid;
        children_.erase(found);
    }
    KillAndReap(pid);
    figures_.serversEnded.Add();
    Forget(serverId);
    changed_.notify_all();
}

// Wakes StartServer to read the store now instead of after the next poll.
void Allocator::OnReadyReported() {
    changed_.notify_all();
}

void Allocator::OnPlayerJoined(const std::string& sessionId) {
    std::lock_guard lock(mutex_);
    for (auto& [id, child] : children_) {
        // A standby server has no session and so never matches. Once set, joined protects the
        // server from TakeUnjoined.
        if (child.sessionId == sessionId)
            child.joined = true;
    }
}

// Compares the stored rows for this address with the processes that really run, and returns how
// many rows it gave up. Rows of this process's own children are skipped.
int Allocator::ReconcileStoredServers() {
    const int64_t now = now_();
    std::vector<std::string> vanished;
    std::vector<pid_t> strays;
    {
        std::lock_guard lock(mutex_);
        // Listed under the lock, because StartServer inserts a row and its child under one lock; a
        // start of this process is therefore never seen half done.
        for (const ServerRecord& server : store_.ListServers(settings_.address)) {
            if (children_.contains(server.serverId))
                continue;
            const auto pid = static_cast<pid_t>(server.pid);
            // With readySeconds 30, a row without a pid created at 100 is given up from 131 on.
            if (pid <= 0) {
                // No process yet: another backend's start in progress, unless it is old.
                if (server.createdAt + settings_.readySeconds < now)
                    vanished.push_back(server.serverId);
            } else if (!IsServerProcess(pid, server.serverId)) {
                vanished.push_back(server.serverId);
            } else if ((server.state == ServerState::Starting ||
                        server.state == ServerState::Standby) &&
                       !HasLiveBackendParent(pid)) {
                // Only servers still starting or on standby are killed when their backend is gone.
                // One that is already in a match is left running and keeps its row.
                strays.push_back(pid);
                vanished.push_back(server.serverId);
            }
        }
    }
    // Done after the lock is released, so allocations need not wait for the kills and deletes.
    for (const pid_t pid : strays)
        KillStranger(pid);
    for (const std::string& id : vanished)
        Forget(id);
    return static_cast<int>(vanished.size());
}

// The caller holds mutex_, as ReapLoop does. Zero or less turns the check off. With
// unjoinedSeconds 120, a server assigned at 1000 is due at 1120 if nobody has joined.
std::vector<std::string> Allocator::TakeUnjoined() {
    std::vector<std::string> unjoined;
    if (settings_.unjoinedSeconds <= 0)
        return unjoined;
    const int64_t now = now_();
    for (const auto& [id, child] : children_) {
        if (child.ready && child.sessionId && !child.joined &&
            child.assignedAt + settings_.unjoinedSeconds <= now) {
            unjoined.push_back(id);
        }
    }
    return unjoined;
}

size_t Allocator::RunningCount() {
    std::lock_guard lock(mutex_);
    return children_.size();
}

size_t Allocator::StandbyCount() {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(
        children_.begin(), children_.end(), [](const auto& entry) { return entry.second.pooled; }));
}

void Allocator::ReapLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        std::vector<std::string> gone;
        for (auto it = children_.begin(); it != children_.end();) {
            if (HasExited(it->second.pid)) {
                gone.push_back(it->first);
                it = children_.erase(it);
            } else {
                ++it;
            }
        }
        // The entries are already erased, so their rows can be deleted without the lock. The
        // notify lets StartServer notice an early exit and PoolLoop refill the free slot.
        if (!gone.empty()) {
            figures_.serversEnded.Add(gone.size());
            lock.unlock();
            for (const std::string& id : gone)
                Forget(id);
            lock.lock();
            changed_.notify_all();
        }
        // A server held for a match nobody comes to would otherwise wait hours for players.
        const std::vector<std::string> unjoined = TakeUnjoined();
        if (!unjoined.empty()) {
            // Release locks mutex_ itself, so keeping it here would deadlock.
            lock.unlock();
            for (const std::string& id : unjoined) {
                log::Debug("Match server stopped: nobody joined its session in time");
                Release(id);
            }
            lock.lock();
        }
        changed_.wait_for(lock, kReapPeriod);
    }
}

// Swallows store errors because the reaper thread calls it, where an uncaught exception would end
// the process. A row left behind can be removed by a later ReconcileStoredServers.
void Allocator::Forget(const std::string& serverId) {
    try {
        store_.DeleteServer(serverId);
    } catch (const std::exception&) {
        log::Debug("Match server record not removed");
    }
}

// Starts one server at a time, as StartServer returns only once the server is ready or has failed.
// The lock is free during that call.
void Allocator::PoolLoop() {
    std::unique_lock lock(mutex_);
    int starting = 0;
    while (!stopping_) {
        const int pooled = static_cast<int>(std::count_if(
            children_.begin(), children_.end(), [](const auto& e) { return e.second.pooled; }));
        // Pooled servers count towards maxServers too, so the pool stays smaller when matches take
        // up the slots.
        if (pooled + starting >= settings_.poolSize ||
            static_cast<int>(children_.size()) >= settings_.maxServers) {
            changed_.wait_for(lock, 500ms);
            continue;
        }
        ++starting;
        lock.unlock();
        AllocationResult result;
        try {
            result = StartServer(settings_.poolBuild, std::nullopt, true);
        } catch (const std::exception&) {
            result.failure = AllocationFailure::StartFailed;
        }
        lock.lock();
        --starting;
        if (result.failure != AllocationFailure::None && !stopping_) {
            log::Debug("Warm pool: a match server could not be started");
            // The predicate looks only at stopping_, so the reaper's notifies do not cut the pause
            // short and a failing program is not restarted in a tight loop.
            changed_.wait_for(lock, kPoolRetry, [this] { return stopping_; });
        }
    }
}

}  // namespace chess::backend
