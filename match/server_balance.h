#pragma once
// The balance values a hosted match server plays by, read from the backend's export of the
// balance tables when the server starts: the pieces table (the piece values that make a
// squad's power) and the other-parameters table (maxSquadPower, rateLimit). A table is applied
// only when it reads completely; one that cannot be fetched or read leaves the values the
// server had (the shipped tables' at start), with a log line. The players' own claims of these
// values are never taken.

#include <functional>
#include <memory>
#include <string>

#include "data/game_data.h"
#include "platform/backend/http_worker.h"
#include "platform/schedule/scheduler.h"

namespace chess {

class ServerBalance {
  public:
    // `backendUrl` is the backend's base address (http://host:port).
    ServerBalance(Scheduler& scheduler, std::string backendUrl, GameData& gameData,
                  long timeoutSeconds = 15);
    ServerBalance(const ServerBalance&) = delete;
    ServerBalance& operator=(const ServerBalance&) = delete;

    // Reads both tables; `done` runs on the main thread once both answered, with true when
    // both were applied. Never after this object is gone.
    void Load(std::function<void(bool)> done);

    // The address of one table's export, by the table's file stem ("pieces").
    static std::string TableUrl(const std::string& backendUrl, const std::string& sheetId);

  private:
    bool ApplyPieces(const std::string& csv);
    bool ApplyOtherParameters(const std::string& csv);

    std::string backendUrl_;
    GameData& gameData_;
    HttpWorker http_;
};

}  // namespace chess
