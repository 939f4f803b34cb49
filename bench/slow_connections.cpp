// One address attacking the backend with slow and idle connections: 1,000 connections from
// 127.0.0.1, half of them idle, half sending one header line every 2 s and never ending their
// head (each reopened as soon as the backend closes or refuses it), while four other addresses
// (127.0.0.2-5) ask for /health and for a player's profile one request after another. Prints
// the median, 99th percentile and worst latency of the other addresses' requests without and
// with the attack, and how many of them failed.
//
//   bench_slow_connections [attack-connections] [seconds]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/api/service.h"
#include "backend/api/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The length of one round of the attacker: each open dripping socket gets one header line per
// round, and closed sockets are looked for once per round.
constexpr auto kDripPeriod = 2s;
// Slept after each request and outside its measured time, so it lowers the request rate but not
// the latency.
constexpr auto kVictimGap = 5ms;
constexpr int kVictims = 4;

int ConnectFrom(const char* source, int port, bool blocking) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    // Sends small writes at once. Otherwise a short header line could wait for the acknowledgement
    // of the one before.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // A non-blocking connect normally reports EINPROGRESS while it is still under way, so that
    // counts as success here and the socket may not be connected yet.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0 &&
         errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    if (blocking) {
        // The limit of 5 s holds for each recv, not for the whole answer. When it runs out, recv
        // fails and the reading loop in Request ends.
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    }
    return fd;
}

// One request on a fresh connection; answers the body of a 200 answer, nothing otherwise.
std::optional<std::string> Request(const char* source, int port, const std::string& text) {
    const int fd = ConnectFrom(source, port, true);
    if (fd < 0)
        return std::nullopt;
    std::string answer;
    // A send that takes only part of the text counts as a failure: nothing is read and the answer
    // stays empty.
    if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
        char buffer[4096];
        ssize_t got;
        // Reads until the backend closes the connection, so the request text must ask for
        // Connection: close. With a connection kept open, each request would last until the
        // receive limit.
        while ((got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
            answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!answer.starts_with("HTTP/1.1 200"))
        return std::nullopt;
    // The body starts after the four characters that end the head. A 200 answer without that mark
    // gives an empty string, which callers still count as a success.
    const size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

struct Player {
    std::string token;
    std::string accountId;
};

// The index goes into the device id, so each of the other addresses signs in as a player of its
// own.
std::optional<Player> SignIn(const char* source, int port, int index) {
    const std::string body = nlohmann::json{
        {"titleId", chess::backend::Settings::Defaults().titleId},
        {"deviceId", "bench-victim-" + std::to_string(index)},
        {"createAccount", true}}.dump();
    const auto answer = Request(source, port,
                                "POST /v1/auth/device HTTP/1.1\r\nHost: b\r\nConnection: close\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body);
    if (!answer)
        return std::nullopt;
    // With exceptions turned off, text that is not JSON gives a discarded value. That is no
    // object, so it ends as a failed sign-in.
    const auto json = nlohmann::json::parse(*answer, nullptr, false);
    if (!json.is_object() || !json.contains("sessionToken"))
        return std::nullopt;
    return Player{json["sessionToken"], json["accountId"]};
}

// The attacking address: keeps `count` connections open, half of them dripping header lines.
class Attacker {
  public:
    // A socket of -1 is not open, so the first round of Run opens them all.
    Attacker(int port, int count) : port_(port), sockets_(static_cast<size_t>(count), -1) {}
    // The thread must have ended before the sockets are closed, since Run reads and replaces them
    // without a lock.
    ~Attacker() {
        Stop();
        for (int fd : sockets_) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    // May run twice, as it does when main calls it before the destructor: the second time there is
    // no thread left to join. The flag is never cleared, so one Attacker runs only once.
    void Stop() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Counts every attempt to open, including the first ones and those that failed. 1,000 sockets
    // give 1,000 after the first round.
    long Reopened() const { return reopened_; }

  private:
    void Run() {
        while (!stopping_) {
            const auto tick = Clock::now();
            for (size_t i = 0; i < sockets_.size(); ++i) {
                int& fd = sockets_[i];
                // Odd places drip and even places stay idle: 1,000 sockets make 500 of each, while
                // a single socket is idle.
                const bool drips = i % 2 == 1;
                if (fd >= 0 && !Alive(fd)) {
                    ::close(fd);
                    // Marks the place as free, so it is reopened in this same pass and the
                    // destructor does not close the old descriptor again.
                    fd = -1;
                }
                if (fd < 0) {
                    // Non-blocking, so one connection that the backend is slow to take does not
                    // hold up the others.
                    fd = ConnectFrom("127.0.0.1", port_, false);
                    ++reopened_;
                    // The head lacks its closing empty line, so the backend keeps waiting for the
                    // rest. The later X-Slow lines add to it without ending it.
                    if (fd >= 0 && drips)
                        Send(fd, "GET /health HTTP/1.1\r\nHost: b\r\n");
                } else if (drips) {
                    Send(fd, "X-Slow: 1\r\n");
                }
            }
            // Short sleeps let Stop return within about 50 ms instead of a whole round. The period
            // counts from the start of the round, so the time spent on the sockets is part of it.
            while (!stopping_ && Clock::now() - tick < kDripPeriod)
                std::this_thread::sleep_for(50ms);
        }
    }

    static bool Alive(int fd) {
        pollfd entry{fd, POLLIN, 0};
        // A timeout of 0 only looks and does not wait. No event means that the backend has neither
        // sent anything nor closed.
        if (::poll(&entry, 1, 0) <= 0)
            return true;
        char byte;
        return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }
    static void Send(int fd, const std::string& text) {
        // Without MSG_NOSIGNAL, writing to a connection the backend has closed would raise SIGPIPE
        // and end the whole bench.
        [[maybe_unused]] const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    int port_;
    std::vector<int> sockets_;
    // Set by the main thread and read by the attacking one, hence atomic, as is the counter next
    // to it.
    std::atomic<bool> stopping_{false};
    std::atomic<long> reopened_{0};
    std::thread thread_;
};

struct Figures {
    // Holds the time of every request, failed ones too, so `failed` is a part of this number and
    // not an addition to it.
    std::vector<double> ms;
    long failed = 0;
};

// The other addresses, each asking for /health and its profile in turn for `duration`.
Figures MeasureVictims(int port, const std::vector<Player>& players, Clock::duration duration) {
    Figures all;
    std::mutex mutex;
    std::vector<std::thread> threads;
    // One end time for all threads. A request begun just before it still runs to its end and is
    // counted.
    const auto end = Clock::now() + duration;
    for (int v = 0; v < kVictims; ++v) {
        // The index is captured by value because the loop changes it while the threads run. The
        // rest may be captured by reference, since all threads are joined before the function
        // returns.
        threads.emplace_back([&, v] {
            const std::string source = "127.0.0." + std::to_string(v + 2);
            const Player& player = players[static_cast<size_t>(v)];
            const std::string health =
                "GET /health HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n";
            const std::string profile = "GET /v1/players/" + player.accountId +
                                        "/profile HTTP/1.1\r\nHost: b\r\nConnection: close\r\n"
                                        "Authorization: Bearer " +
                                        player.token + "\r\n\r\n";
            // Each thread gathers its own figures and takes the lock once at the end, so the
            // threads don't wait for each other while measuring.
            Figures mine;
            for (int i = 0; Clock::now() < end; ++i) {
                const auto start = Clock::now();
                // Even turns ask for /health and odd turns for the profile. Each request opens its
                // own connection, so its time includes connecting and any wait to be accepted.
                const bool ok = Request(source.c_str(), port, i % 2 ? profile : health).has_value();
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                // Quick refusals are also in the list and can lower the median, so the times must
                // be read together with the failed count.
                mine.ms.push_back(ms);
                if (!ok)
                    ++mine.failed;
                std::this_thread::sleep_for(kVictimGap);
            }
            std::lock_guard lock(mutex);
            all.ms.insert(all.ms.end(), mine.ms.begin(), mine.ms.end());
            all.failed += mine.failed;
        });
    }
    for (auto& thread : threads)
        thread.join();
    return all;
}

void Print(const char* what, Figures figures) {
    auto& ms = figures.ms;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        // Takes the value at the rank rounded down. With 200 sorted times, the median is index 99
        // (from 99.5) and p99 is index 197 (from 197.01).
        return ms.empty() ? 0.0 : ms[static_cast<size_t>(q * (ms.size() - 1))];
    };
    std::printf("%-44s requests %6zu  failed %4ld  median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n",
                what, ms.size(), figures.failed, at(0.5), at(0.99), ms.empty() ? 0.0 : ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which becomes 1 here.
    const int attackers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    // Both ends of every connection live in this process.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit to the hard one, as far as a process may go without special rights.
    // 1,000 attacking connections alone take about 2,000 descriptors.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    // The process id keeps the databases of two runs at the same time apart.
    const auto folder =
        std::filesystem::temp_directory_path() / ("chess-bench-slow-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    chess::backend::Settings settings = chess::backend::Settings::Defaults();
    settings.listen = "127.0.0.1:0";
    settings.db = "sqlite:" + (folder / "backend.sqlite").string();
    settings.balanceDir = (folder / "balance").string();
    settings.matchServerPool = 0;
    int status = 0;
    {
        // The service lives in this inner block so that it is destroyed before its folder is
        // deleted.
        chess::backend::Service service(settings);
        const int port = service.Bind();
        if (port <= 0) {
            std::fprintf(stderr, "cannot listen\n");
            return 1;
        }
        // From here on every path must reach Stop and join below, because destroying a thread that
        // is still joinable ends the process. That is why a failed sign-in sets the status instead
        // of returning.
        std::thread server([&] { service.Run(); });
        std::vector<Player> players;
        for (int v = 0; v < kVictims; ++v) {
            const std::string source = "127.0.0." + std::to_string(v + 2);
            if (auto player = SignIn(source.c_str(), port, v))
                players.push_back(*player);
        }
        // MeasureVictims takes one player per address by index, so a shorter list would be read
        // past its end.
        if (players.size() != kVictims) {
            std::fprintf(stderr, "the players could not sign in\n");
            status = 1;
        } else {
            std::printf(
                "backend: %d workers, %d connections and %d requests in service per "
                "address, %d s per request\n",
                settings.Threads(), settings.connectionsPerAddress, settings.WorkersPerAddress(),
                settings.requestSeconds);
            // Measured before the attacker exists, on the same backend and with the same players,
            // as the figure to compare with.
            Print("other addresses, no attack", MeasureVictims(port, players, 2s));
            Attacker attacker(port, attackers);
            attacker.Start();
            // Gives the attacker time to open its connections, so that the second measurement
            // starts under load.
            std::this_thread::sleep_for(500ms);
            const std::string label =
                "other addresses, " + std::to_string(attackers) + " slow/idle from one";
            Print(label.c_str(), MeasureVictims(port, players, std::chrono::seconds(seconds)));
            // Joins the thread, so the count printed next is final. The sockets themselves stay
            // open until the attacker goes at the end of this block, before the service stops.
            attacker.Stop();
            std::printf("attacking connections opened: %ld\n", attacker.Reopened());
        }
        service.Stop();
        server.join();
    }
    std::filesystem::remove_all(folder);
    return status;
}
