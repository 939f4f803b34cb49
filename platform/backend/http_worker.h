#pragma once
// The backend client's one worker thread: it sends queued HTTP requests in order over one
// reused connection (libcurl) and posts each answer to the main thread through the scheduler.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/schedule/scheduler.h"

namespace chess {

struct HttpRequest {
    std::string method;  // "GET", "POST", "DELETE"
    std::string url;
    std::vector<std::string> headers;
    std::string body;
};

struct HttpAnswer {
    long status = 0;  // 0: no answer
    std::string body;
    std::string transportError;
};

class HttpWorker {
  public:
    HttpWorker(Scheduler& scheduler, long timeoutSeconds);
    // Drops the queued requests and aborts the one in flight; their answers never arrive.
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // Thread-safe. `done` runs on the main thread, in the order the requests were queued.
    void Send(HttpRequest request, std::function<void(const HttpAnswer&)> done);

  private:
    struct Job {
        HttpRequest request;
        std::function<void(const HttpAnswer&)> done;
    };
    void Run();
    HttpAnswer Perform(void* curl, const HttpRequest& request);

    Scheduler& scheduler_;
    long timeoutSeconds_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // aborts the transfer in flight
    // Checked by the posted answers on the main thread: none runs after the worker is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread thread_;
};

}  // namespace chess
