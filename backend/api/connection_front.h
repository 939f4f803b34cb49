#pragma once
// The front of the HTTP server: every accepted connection waits here, on one event thread and
// without a worker, until a whole request head has arrived; only then does a worker serve it.
// Idle keep-alive connections wait here between requests too. So slow or idle connections
// hold no worker, one address may keep only so many connections open and so many requests in
// service at once, and a request whose head and body do not arrive in time is closed.

#include <httplib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace chess::backend {

struct FrontLimits {
    int workers = 8;                  // threads that serve requests
    int connectionsPerAddress = 256;  // open connections of one address; more are closed
    int workersPerAddress = 4;        // requests of one address in service at once; more wait
    int requestSeconds = 10;          // a request's head and body arrive within this
    int keepAliveSeconds = 5;         // an idle connection is closed after this
    int keepAliveRequests = 100000;   // requests served on one connection
    int readTimeoutSeconds = 10;      // one read waits at most this for the next bytes
    int writeTimeoutSeconds = 10;     // one write waits at most this for room
};

class ConnectionFront {
  public:
    // Serves one request read from the stream (httplib's request processing).
    using ServeRequest =
        std::function<bool(httplib::Stream&, bool closeConnection, bool& connectionClosed)>;

    ConnectionFront(const FrontLimits& limits, ServeRequest serve);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront&) = delete;
    ConnectionFront& operator=(const ConnectionFront&) = delete;

    // Takes over an accepted socket: closes it at once when its address is at its cap.
    void Admit(int fd);
    // Closes every waiting connection and lets the requests in service finish.
    void Stop();

  private:
    struct Connection;
    using Clock = std::chrono::steady_clock;
    struct AddressState {
        int open = 0;
        int serving = 0;
        std::deque<std::unique_ptr<Connection>> waiting;
    };

    void EventLoop();
    // With mutex_ held.
    void Park(std::unique_ptr<Connection> connection, Clock::time_point deadline);
    void Dispatch(std::unique_ptr<Connection> connection);
    void Release(std::unique_ptr<Connection> connection);
    void ExpireParked(Clock::time_point now);
    void HandleReadable(int fd, Clock::time_point now);
    void Serve(std::unique_ptr<Connection> connection);
    void Wake();

    const FrontLimits limits_;
    const ServeRequest serve_;
    const int epoll_;
    const int wake_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::unordered_map<int, std::unique_ptr<Connection>> parked_;
    std::set<std::pair<Clock::time_point, int>> deadlines_;
    std::map<std::string, AddressState> addresses_;
    Clock::time_point wakeAt_ = Clock::time_point::max();
    std::vector<char> peek_;
    int refused_ = 0;  // connections refused since the last log line about them
    int expired_ = 0;  // connections closed for slowness since the last log line about them
    Clock::time_point lastReport_{};
    httplib::ThreadPool pool_;
    std::thread events_;
};

}  // namespace chess::backend
