#pragma once
// The match server's backend operations over the chess-backend client, all server-side under
// the developer secret key of the client's settings. A request for a player without an
// account id fails at once (on the next frame) without reaching the backend.

#include "match/match_backend.h"
#include "platform/backend/backend_client.h"
#include "platform/schedule/scheduler.h"

namespace chess {

class BackendMatchStore final : public MatchBackend {
  public:
    BackendMatchStore(Scheduler& scheduler, BackendClient& client)
        : scheduler_(scheduler), client_(client) {}

    void UpdateUserData(const std::string& accountId, const std::string& key,
                        const std::string& text, OnDone onSuccess, OnError onError) override;
    void UpdatePlayerStatistics(const std::string& accountId,
                                const std::vector<StatisticValue>& statistics, OnDone onSuccess,
                                OnError onError) override;
    void WritePlayerEvent(const std::string& accountId, const std::string& name,
                          const EventBody& body, OnDone onSuccess, OnError onError) override;
    void IsSessionMember(const std::string& sessionId, const std::string& accountId,
                         std::function<void(bool)> onSuccess, OnError onError) override;
    void GetStoredPlayerRecord(const std::string& accountId,
                               std::function<void(const StoredPlayerRecord&)> onSuccess,
                               OnError onError) override;

  private:
    // False (and onError on the next frame) when the account id is empty.
    bool HasAccount(const std::string& accountId, const OnError& onError);

    Scheduler& scheduler_;
    BackendClient& client_;
};

}  // namespace chess
