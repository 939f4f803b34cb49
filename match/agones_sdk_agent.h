#pragma once
// The hosted-server agent of a match server that Agones runs on Kubernetes: the game server's
// SDK sidecar, reached over its local HTTP interface (each call a POST with the body {}):
//   /health    every kHealthSeconds from Start on, or Agones takes the server for stuck
//   /ready     once the server takes players: the fleet may now allocate it
//   /shutdown  when the match is over and the process ends: Agones removes the server
// Answers run on the main thread; a failed call is logged as "Error: " with the answer.

#include <string>

#include "match/client_server_manager.h"
#include "platform/backend/http_worker.h"

namespace chess {

class AgonesSdkAgent final : public HostedServerAgent {
  public:
    static constexpr double kHealthSeconds = 2;

    AgonesSdkAgent(Scheduler& scheduler, std::string sdkUrl);
    ~AgonesSdkAgent() override;

    void Start() override;
    void ReadyForPlayers() override;
    // Asks the sidecar to end this server and waits for its answer, running the scheduler's
    // frames, at most `seconds`; true when it answered 2xx.
    bool Shutdown(double seconds);

  private:
    // Posts {} to the path; `done` gets whether the answer was 2xx.
    void Post(const char* path, std::function<void(bool)> done = {});

    Scheduler& scheduler_;
    std::string sdkUrl_;
    RoutineHandle health_;
    HttpWorker worker_;
};

}  // namespace chess
