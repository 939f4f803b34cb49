#include "match/http_server_agent.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace chess {

namespace {
constexpr long kTimeoutSeconds = 10;
}

HttpServerAgent::HttpServerAgent(Scheduler& scheduler, std::string agentUrl, std::string serverId,
                                 uint16_t port)
    : agentUrl_(std::move(agentUrl)),
      serverId_(std::move(serverId)),
      port_(port),
      worker_(scheduler, kTimeoutSeconds) {
    while (!agentUrl_.empty() && agentUrl_.back() == '/')
        agentUrl_.pop_back();
}

void HttpServerAgent::Start() {
    Report("Initializing");
}

void HttpServerAgent::ReadyForPlayers() {
    Report("StandingBy");
}

void HttpServerAgent::Report(const char* state) {
    HttpRequest request;
    request.method = "POST";
    request.url = agentUrl_ + "/servers/" + serverId_ + "/state";
    request.headers = {"Content-Type: application/json"};
    request.body = nlohmann::json{{"state", state}, {"port", port_}}.dump();
    const std::string reported = state;
    worker_.Send(std::move(request), [reported](const HttpAnswer& answer) {
        if (answer.status >= 200 && answer.status < 300) {
            log::Debug("Agent state " + reported);
            return;
        }
        log::Debug("Error: " + (answer.status == 0 ? answer.transportError
                                                   : std::to_string(answer.status) + " " +
                                                         answer.body.substr(0, 200)));
    });
}

bool HttpServerAgent::IsValidServerId(std::string_view id) {
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

bool HttpServerAgent::IsValidAgentUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace chess
