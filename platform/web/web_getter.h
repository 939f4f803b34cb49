#pragma once
// HTTP GET of a text resource (the balance tables of the spreadsheet export). The request goes
// out on the getter's worker thread and its one answer runs later on the main thread, through
// the scheduler, like every answer of the backend client. An answer whose getter is gone is
// dropped; the scheduler must outlive the getter.
//
// Usage:
//   WebGetter web(scheduler);
//   web.Get(url, [](const WebAnswer& answer) {
//       if (answer.result != WebResult::Success) log::Warning(answer.error);
//       Use(answer.text);  // the body, also after an error status
//   });

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/schedule/scheduler.h"

namespace chess {

class HttpWorker;

enum class WebResult {
    Success,
    ConnectionError,      // no answer: refused, unreachable, timed out
    ProtocolError,        // an answer with an HTTP error status
    DataProcessingError,  // an answer whose body is no text (it holds a NUL byte)
};

struct WebAnswer {
    WebResult result = WebResult::ConnectionError;
    long status = 0;    // 0 without an answer
    std::string text;   // the body as received, whatever the result
    std::string error;  // what went wrong; empty on success
};

class WebGetter {
  public:
    using Done = std::function<void(const WebAnswer&)>;

    // Requests go out on `parallel` worker threads, so a slow resource does not hold up the
    // others: their answers arrive in the order they complete.
    explicit WebGetter(Scheduler& scheduler, long timeoutSeconds = 15, size_t parallel = 4);
    // Drops the requests still on their way; their answers never arrive.
    ~WebGetter();
    WebGetter(const WebGetter&) = delete;
    WebGetter& operator=(const WebGetter&) = delete;

    // Only http:// and https:// addresses are fetched; any other answers a connection error.
    void Get(const std::string& url, Done done);

  private:
    Scheduler& scheduler_;
    std::vector<std::unique_ptr<HttpWorker>> workers_;
    std::vector<size_t> pending_;  // requests on their way, per worker (main thread only)
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Sorts a finished transfer into its result and error text.
WebAnswer ClassifyWebAnswer(long status, std::string body, const std::string& transportError);

}  // namespace chess
