#pragma once
// How one HTTP request reaches its server and its answer comes back, under HttpWorker. The
// worker calls Perform on its one thread, one request at a time.

#include <atomic>
#include <string>
#include <vector>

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

class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    // Blocks until the answer, the timeout or `abort` turning true (checked while waiting).
    virtual HttpAnswer Perform(const HttpRequest& request, long timeoutSeconds,
                               const std::atomic<bool>& abort) = 0;
};

}  // namespace chess
