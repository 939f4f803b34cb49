#pragma once
// HTTP/1.1 over a plain TCP socket, one connection per request: the transport of the programs
// that speak only to services on their own network (chess-backend, the allocator's agent).
// TLS, where wanted, is a terminator's job in front of those services; an "https" address is
// refused with "Unsupported protocol". The error texts are those every transport reports.

#include "platform/backend/http_transport.h"

namespace chess {

class PlainHttpTransport final : public HttpTransport {
  public:
    HttpAnswer Perform(const HttpRequest& request, long timeoutSeconds,
                       const std::atomic<bool>& abort) override;
};

// The pieces of an "http://host[:port][/path]" address; false for any other form.
struct PlainHttpAddress {
    std::string host;
    std::string port = "80";
    std::string target = "/";  // path and query, as sent
};
bool ParsePlainHttpAddress(const std::string& url, PlainHttpAddress& address);

// Reads a whole answer (status line, headers, body by length, by chunks or up to the end) from
// the bytes received so far; `closed`: the server has closed, no more bytes come.
enum class AnswerRead { Complete, Incomplete, Malformed };
AnswerRead ParsePlainHttpAnswer(const std::string& raw, bool closed, HttpAnswer& answer);

}  // namespace chess
