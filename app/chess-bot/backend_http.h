#pragma once
// The bot's blocking JSON requests to chess-backend: one call, one answer. The bot is a
// headless load and test client, so it waits for each answer instead of going through the
// game's asynchronous client.

#include <nlohmann/json.hpp>
#include <string>

namespace chess::bot {

struct HttpJson {
    long status = 0;  // 0 when no answer came
    nlohmann::json body;
    std::string error() const;  // "CODE (STATUS)" of a refusal, or the transport error
};

class BackendHttp {
  public:
    explicit BackendHttp(std::string baseUrl);
    ~BackendHttp();
    BackendHttp(const BackendHttp&) = delete;
    BackendHttp& operator=(const BackendHttp&) = delete;

    void SetSessionToken(std::string token) { token_ = std::move(token); }
    HttpJson Get(const std::string& path);
    HttpJson Post(const std::string& path, const nlohmann::json& body);

  private:
    HttpJson Send(const char* method, const std::string& path, const std::string* body);

    std::string baseUrl_;
    std::string token_;
    void* curl_;
};

// A query parameter's value with every byte outside the unreserved set percent-encoded.
std::string UrlEncode(const std::string& text);

}  // namespace chess::bot
