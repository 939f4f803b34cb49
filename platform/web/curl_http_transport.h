#pragma once
// HTTP and HTTPS through libcurl over one reused connection: the transport of the programs
// that reach services on the internet (the app, chess-bot). The match server does without it.

#include <memory>
#include <string>

#include "platform/backend/http_transport.h"

namespace chess {

class CurlHttpTransport final : public HttpTransport {
  public:
    // sourceAddress, when given, is the local address the connections leave from (a load run
    // spreads its clients over loopback addresses, as players come from many addresses).
    explicit CurlHttpTransport(std::string sourceAddress = {});
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    HttpAnswer Perform(const HttpRequest& request, long timeoutSeconds,
                       const std::atomic<bool>& abort) override;

  private:
    void* curl_ = nullptr;   // made on the first request, on the worker's thread
    std::string interface_;  // curl's form of the source address: "host!ADDRESS"
};

std::unique_ptr<HttpTransport> MakeCurlHttpTransport();
std::unique_ptr<HttpTransport> MakeCurlHttpTransport(std::string sourceAddress);

}  // namespace chess
