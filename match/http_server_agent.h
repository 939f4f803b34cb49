#pragma once
// The hosted-server agent reached over HTTP: the allocator that started this match server
// (with --agent URL --server-id ID) learns its state from two JSON reports, each a
//   POST {URL}/servers/{ID}/state   {"state": "Initializing" | "StandingBy", "port": P}
// sent in that order. Answers run on the main thread and are only logged: a failed report is
// logged as "Error: " with the answer and not retried.

#include <cstdint>
#include <string>
#include <string_view>

#include "match/client_server_manager.h"
#include "platform/backend/http_worker.h"

namespace chess {

class HttpServerAgent final : public HostedServerAgent {
  public:
    HttpServerAgent(Scheduler& scheduler, std::string agentUrl, std::string serverId,
                    uint16_t port);

    void Start() override;
    void ReadyForPlayers() override;

    // The id goes into the report's path, so only a short plain name is taken.
    static bool IsValidServerId(std::string_view id);
    static bool IsValidAgentUrl(std::string_view url);

  private:
    void Report(const char* state);

    std::string agentUrl_;
    std::string serverId_;
    uint16_t port_;
    HttpWorker worker_;
};

}  // namespace chess
