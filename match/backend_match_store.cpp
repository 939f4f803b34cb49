/*
 * Passes the match server's reads and writes on to the backend client, once the account id is
 * known not to be empty. Most operations are a single forwarded request; GetStoredPlayerRecord
 * joins two requests into one record and one final callback. All of them return before the answer
 * is there, and the object keeps nothing between calls: what the joined requests share lives in
 * their callbacks.
 */
#include "match/backend_match_store.h"

#include <memory>

namespace chess {

// On false the error is already on its way, so the caller just returns and must not report it
// again.
bool BackendMatchStore::HasAccount(const std::string& accountId, const OnError& onError) {
    if (!accountId.empty())
        return true;
    // Posted instead of called, so the callback does not run inside the caller's own call. It is
    // captured by value because the reference may be gone by then.
    scheduler_.Post([onError] {
        if (onError)
            onError({0, "InvalidAccount", "The player has no account id."});
    });
    return false;
}

void BackendMatchStore::UpdateUserData(const std::string& accountId, const std::string& key,
                                       const std::string& text, OnDone onSuccess, OnError onError) {
    // HasAccount takes onError by reference and copies it only on failure, so moving it away
    // afterwards is sound.
    if (HasAccount(accountId, onError))
        client_.ServerUpdateUserData(accountId, {{key, text}}, std::move(onSuccess),
                                     std::move(onError));
}

void BackendMatchStore::UpdatePlayerStatistics(const std::string& accountId,
                                               const std::vector<StatisticValue>& statistics,
                                               OnDone onSuccess, OnError onError) {
    if (HasAccount(accountId, onError))
        client_.ServerUpdatePlayerStatistics(accountId, statistics, std::move(onSuccess),
                                             std::move(onError));
}

void BackendMatchStore::WritePlayerEvent(const std::string& accountId, const std::string& name,
                                         const EventBody& body, OnDone onSuccess, OnError onError) {
    if (HasAccount(accountId, onError))
        client_.ServerWritePlayerEvent(accountId, name, body, std::move(onSuccess),
                                       std::move(onError));
}

void BackendMatchStore::IsSessionMember(const std::string& sessionId, const std::string& accountId,
                                        std::function<void(bool)> onSuccess, OnError onError) {
    // A missing account id goes to onError and not to onSuccess(false), which would read as a real
    // answer that the player is no member.
    if (HasAccount(accountId, onError))
        client_.ServerIsSessionMember(sessionId, accountId, std::move(onSuccess),
                                      std::move(onError));
}

void BackendMatchStore::GetStoredPlayerRecord(
    const std::string& accountId, std::function<void(const StoredPlayerRecord&)> onSuccess,
    OnError onError) {
    if (!HasAccount(accountId, onError))
        return;
    // The statistics first, then the saved texts; both answers arrive in request order.
    auto record = std::make_shared<StoredPlayerRecord>();
    // Makes sure that one outcome is reported. If the statistics fail, onError runs and the second
    // answer is dropped, even when it succeeded; if both fail, onError still runs once. Flag and
    // record are shared pointers because the callbacks outlive this function.
    auto failed = std::make_shared<bool>(false);
    // Sent without waiting for each other. This answer just fills the record; success is reported
    // by the second one, which relies on coming later, or the record would go out without its
    // statistics.
    client_.ServerGetPlayerStatistics(
        accountId, {"Rate", "Wins", "Losses"},
        [record](const std::vector<StatisticValue>& statistics) {
            record->statistics = statistics;
        },
        [failed, onError](const BackendError& error) {
            *failed = true;
            if (onError)
                onError(error);
        });
    client_.ServerGetUserData(
        accountId, {"ProgressData", "PiecesInSquad", "PiecesInStock"},
        [record, failed, onSuccess](const BackendClient::UserDataMap& data) {
            if (*failed)
                return;
            // A key the backend does not return becomes nullopt, which keeps a text that was never
            // saved apart from one that is saved but empty.
            auto text = [&data](const char* key) -> std::optional<std::string> {
                if (const auto found = data.find(key); found != data.end())
                    return found->second;
                return std::nullopt;
            };
            record->progressData = text("ProgressData");
            record->piecesInSquad = text("PiecesInSquad");
            record->piecesInStock = text("PiecesInStock");
            if (onSuccess)
                onSuccess(*record);
        },
        [failed, onError](const BackendError& error) {
            if (*failed)
                return;
            if (onError)
                onError(error);
        });
}

}  // namespace chess
