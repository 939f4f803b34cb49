#pragma once
// The one worker thread of an HTTP client: it sends queued requests in order through its
// transport and posts each answer to the main thread through the scheduler. The transport is
// plain HTTP unless another is given (platform/web has one that speaks TLS too).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/backend/http_transport.h"
#include "platform/schedule/scheduler.h"

namespace chess {

std::unique_ptr<HttpTransport> MakePlainHttpTransport();

class HttpWorker {
  public:
    HttpWorker(Scheduler& scheduler, long timeoutSeconds,
               std::unique_ptr<HttpTransport> transport = MakePlainHttpTransport());
    // Drops the queued requests and aborts the one in flight; their answers never arrive.
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Thread-safe. `done` runs on the main thread, in the order the requests were queued.
    void Send(HttpRequest request, std::function<void(const HttpAnswer&)> done);
    // Waits until every request queued so far has been answered, or the time is up; answers
    // false when some were still out. For a program's end, so that what it sent last (the
    // result of a game left midway) still reaches the server.
    bool Finish(std::chrono::milliseconds limit);

  private:
    struct Job {
        HttpRequest request;
        std::function<void(const HttpAnswer&)> done;
    };
    void Run();

    Scheduler& scheduler_;
    long timeoutSeconds_;
    std::unique_ptr<HttpTransport> transport_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool sending_ = false;  // a request is in flight
    std::condition_variable idle_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // aborts the transfer in flight
    // Checked by the posted answers on the main thread: none runs after the worker is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread thread_;
};

}  // namespace chess
