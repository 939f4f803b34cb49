#pragma once
// The match server's backend operations for a game the backend replays itself: reads answer
// from the store at once; the end-of-game writes (progress text, statistics, game report) are
// held and then stored together with the game's hash in one transaction, so a game is stored
// whole or not at all, and once. The success lines of the writes ("UserData updated", ...) are
// logged when they are stored.

#include <functional>
#include <string>
#include <vector>

#include "backend/store/store.h"
#include "match/match_backend.h"

namespace chess::backend {

class HeldResults final : public MatchBackend {
  public:
    HeldResults(Store& store, std::string accountId) : store_(store), accountId_(accountId) {
        held_.accountId = std::move(accountId);
    }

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

    // Stores the held writes with the game's hash, unless the hash is stored already (the
    // writes' error answers run) or the player's record is no longer `basedOn` (nothing
    // runs: the caller replays again on the new record).
    GameResultSave Commit(const std::string& gameHash, int64_t now,
                          const StoredPlayerRecord& basedOn);

  private:
    // A write for another account than the replayed game's fails at once.
    bool ForThisAccount(const std::string& accountId, const OnError& onError) const;

    Store& store_;
    std::string accountId_;
    GameResultRecord held_;
    std::vector<OnDone> done_;
    std::vector<OnError> failed_;
};

// What the backend keeps of a player for a match: its "Rate", "Wins" and "Losses" and its
// "ProgressData", "PiecesInSquad" and "PiecesInStock" texts.
StoredPlayerRecord ReadStoredPlayerRecord(Store& store, const std::string& accountId);

}  // namespace chess::backend
