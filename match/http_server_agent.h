#pragma once
// The hosted-server agent reached over HTTP: the allocator that started this match server
// (with --agent URL --server-id ID) learns its state from JSON reports, each a
//   POST {URL}/servers/{ID}/state   {"state": S, "port": P, "figures": {...}}
// "Initializing" and "StandingBy" in that order, then, every kFigureSeconds while the
// operator's figures (MatchFigures) have grown, an "Active" report whose "figures" hold what
// grew since the last report the agent took ({"matchesPlayed": N, "movesRelayed": N,
// "refusedCalls": N, "playersDropped": N}), and "Ended" once the match is over. Answers run on the
// main thread and are only logged: a failed report is logged as "Error: " with the answer and not
// retried, though figures it carried go with the next one.

#include <cstdint>
#include <string>
#include <string_view>

#include "match/client_server_manager.h"
#include "match/match_figures.h"
#include "platform/backend/http_worker.h"

namespace chess {

class HttpServerAgent final : public HostedServerAgent {
  public:
    static constexpr double kFigureSeconds = 10;

    // `figures` (may be null: nothing is counted) outlives the agent.
    HttpServerAgent(Scheduler& scheduler, std::string agentUrl, std::string serverId, uint16_t port,
                    const MatchFigures* figures = nullptr);
    ~HttpServerAgent() override;

    void Start() override;
    void ReadyForPlayers() override;
    void MatchEnded() override;

    // The id goes into the report's path, so only a short plain name is taken.
    static bool IsValidServerId(std::string_view id);
    static bool IsValidAgentUrl(std::string_view url);

  private:
    void Report(const char* state, const MatchFigures* grown = nullptr);
    void ReportFigures();

    Scheduler& scheduler_;
    std::string agentUrl_;
    std::string serverId_;
    uint16_t port_;
    const MatchFigures* figures_;
    MatchFigures reported_;  // what the backend has taken
    bool figuresInFlight_ = false;
    RoutineHandle figureReports_;
    HttpWorker worker_;
};

}  // namespace chess
