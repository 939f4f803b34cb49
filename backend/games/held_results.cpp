/*
 * Collects one account's writes in a single record and their callbacks in two lists, and sends
 * nothing to the store until Commit. Commit hands the record over in one call, then runs the
 * success list, the error list or neither, depending on the outcome. Reads go straight to the
 * store, so they do not see writes that are still held.
 */
#include "backend/games/held_results.h"

namespace chess::backend {

bool HeldResults::ForThisAccount(const std::string& accountId, const OnError& onError) const {
    if (accountId == accountId_)
        return true;
    // Runs before the write call returns; the refused write is not held, and neither of its
    // callbacks is queued for Commit.
    onError({0, "WrongAccount", "A replayed game writes for its own player only."});
    return false;
}

void HeldResults::UpdateUserData(const std::string& accountId, const std::string& key,
                                 const std::string& text, OnDone onSuccess, OnError onError) {
    if (!ForThisAccount(accountId, onError))
        return;
    // A second write to the same key replaces the held text, yet the callbacks of both writes stay
    // queued.
    held_.userData[key] = text;
    done_.push_back(std::move(onSuccess));
    failed_.push_back(std::move(onError));
}

void HeldResults::UpdatePlayerStatistics(const std::string& accountId,
                                         const std::vector<StatisticValue>& statistics,
                                         OnDone onSuccess, OnError onError) {
    if (!ForThisAccount(accountId, onError))
        return;
    // Values are appended, not merged: the same name written twice leaves two entries, in call
    // order.
    for (const StatisticValue& stat : statistics)
        held_.statistics.push_back({stat.name, stat.value});
    done_.push_back(std::move(onSuccess));
    failed_.push_back(std::move(onError));
}

void HeldResults::WritePlayerEvent(const std::string& accountId, const std::string& name,
                                   const EventBody& body, OnDone onSuccess, OnError onError) {
    if (!ForThisAccount(accountId, onError))
        return;
    held_.events.emplace_back(name, body.dump());
    done_.push_back(std::move(onSuccess));
    failed_.push_back(std::move(onError));
}

void HeldResults::IsSessionMember(const std::string& sessionId, const std::string& accountId,
                                  std::function<void(bool)> onSuccess, OnError) {
    // The answer comes before this call returns, and the error callback is never used.
    onSuccess(store_.IsSessionMember(sessionId, accountId));
}

void HeldResults::GetStoredPlayerRecord(const std::string& accountId,
                                        std::function<void(const StoredPlayerRecord&)> onSuccess,
                                        OnError) {
    onSuccess(ReadStoredPlayerRecord(store_, accountId));
}

GameResultSave HeldResults::Commit(const std::string& gameHash, int64_t now,
                                   const StoredPlayerRecord& basedOn) {
    held_.gameHash = gameHash;
    held_.createdAt = now;
    // Cleared first so that a repeated Commit does not add its base to the previous one.
    held_.basedOnStatistics.clear();
    for (const StatisticValue& stat : basedOn.statistics)
        held_.basedOnStatistics.push_back({stat.name, stat.value});
    // The base is made of the statistics and the progress text; the piece lists in `basedOn` are
    // not passed on.
    held_.basedOnProgress = basedOn.progressData;
    const GameResultSave outcome = store_.SaveGameResult(held_);
    if (outcome == GameResultSave::Stored) {
        // Callbacks run in the order of the writes. They must not write through this object, as
        // that would grow the list being walked.
        for (const OnDone& done : done_)
            done();
    } else if (outcome == GameResultSave::AlreadyStored) {
        for (const OnError& failed : failed_)
            failed({409, "GameAlreadyStored", "This game is stored already."});
    }
    // Emptied whatever the outcome, so no callback can run twice.
    done_.clear();
    failed_.clear();
    return outcome;
}

StoredPlayerRecord ReadStoredPlayerRecord(Store& store, const std::string& accountId) {
    StoredPlayerRecord record;
    for (const Statistic& stat : store.GetStatistics(accountId, {"Rate", "Wins", "Losses"}))
        record.statistics.push_back({stat.name, stat.value});
    const UserDataMap data =
        store.GetUserData(accountId, {"ProgressData", "PiecesInSquad", "PiecesInStock"});
    // A key the store did not return becomes nullopt, which keeps it distinct from a stored empty
    // text.
    auto text = [&data](const char* key) -> std::optional<std::string> {
        const auto found = data.find(key);
        return found == data.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    record.progressData = text("ProgressData");
    record.piecesInSquad = text("PiecesInSquad");
    record.piecesInStock = text("PiecesInStock");
    return record;
}

}  // namespace chess::backend
