#pragma once
// The backend operations of a match server, all server-side under the developer secret key:
// the three writes at the end of a rated match, and the two reads by which a hosted server
// learns who a player really is (membership of the session, stored rating record). Each answer
// runs later on the main thread; exactly one of success or error runs.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/backend_types.h"

namespace chess {

// What the backend keeps of a player that a match relies on: the rating statistics, the
// progress text and the squad and stock texts.
struct StoredPlayerRecord {
    std::vector<StatisticValue> statistics;    // "Rate", "Wins", "Losses" where present
    std::optional<std::string> progressData;   // the "ProgressData" text, if stored
    std::optional<std::string> piecesInSquad;  // the "PiecesInSquad" text, if stored
    std::optional<std::string> piecesInStock;  // the "PiecesInStock" text, if stored
};

class MatchBackend {
  public:
    using OnDone = std::function<void()>;
    using OnError = std::function<void(const BackendError&)>;
    using EventBody = nlohmann::ordered_json;

    virtual ~MatchBackend() = default;

    virtual void UpdateUserData(const std::string& accountId, const std::string& key,
                                const std::string& text, OnDone onSuccess, OnError onError) = 0;
    virtual void UpdatePlayerStatistics(const std::string& accountId,
                                        const std::vector<StatisticValue>& statistics,
                                        OnDone onSuccess, OnError onError) = 0;
    virtual void WritePlayerEvent(const std::string& accountId, const std::string& name,
                                  const EventBody& body, OnDone onSuccess, OnError onError) = 0;

    virtual void IsSessionMember(const std::string& sessionId, const std::string& accountId,
                                 std::function<void(bool)> onSuccess, OnError onError) = 0;
    virtual void GetStoredPlayerRecord(const std::string& accountId,
                                       std::function<void(const StoredPlayerRecord&)> onSuccess,
                                       OnError onError) = 0;
};

}  // namespace chess
