#include "match/player_admission.h"

#include "data/progress_text.h"
#include "platform/log/log.h"

namespace chess {

namespace {

void Refuse(const MatchPlayer& player, const std::string& reason) {
    log::Debug("Refused the player of connection " + std::to_string(player.connection) + ": " +
               reason);
}

}  // namespace

std::optional<GameEndPlayerInfo> RebuildPlayerRecord(
    const std::string& accountId, const StoredPlayerRecord& stored,
    const std::optional<NewPlayerRecord>& newPlayer) {
    std::optional<ProgressData> progress;
    if (stored.progressData)
        progress = ReadProgressText(*stored.progressData);
    else if (newPlayer)
        progress = newPlayer->progressData;
    if (!progress)
        return std::nullopt;
    GameEndPlayerInfo record;
    if (newPlayer)
        record.rate = newPlayer->rate;
    record.backendID = accountId;
    record.extraRatingInfo = progress->extraRatingInfo;
    record.multiplier = progress->multiplier;
    record.battlePassPoints = progress->battlePassPoints;
    for (const StatisticValue& stat : stored.statistics) {
        const int value = static_cast<int>(stat.value);
        if (stat.name == "Rate")
            record.rate = value;
        else if (stat.name == "Wins")
            record.wins = value;
        else if (stat.name == "Losses")
            record.losses = value;
    }
    return record;
}

void PlayerAdmission::Admit(MatchPlayer player,
                            std::function<void(std::optional<MatchPlayer>)> done) {
    if (!backend_) {
        done(std::move(player));
        return;
    }
    const std::string accountId = player.gameEndPlayerInfo.backendID.value_or("");
    const std::string sessionId = player.sessionID.value_or("");
    if (accountId.empty() || sessionId.empty()) {
        Refuse(player, "no account id or session id");
        done(std::nullopt);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    MatchBackend* backend = backend_;
    const std::optional<NewPlayerRecord> newPlayer = newPlayer_;
    auto fail = [alive, player, done](const BackendError& error) {
        if (alive.expired() || !*alive.lock())
            return;
        log::Debug("Error: " + error.GenerateErrorReport());
        Refuse(player, "the backend could not confirm the account");
        done(std::nullopt);
    };
    backend_->IsSessionMember(
        sessionId, accountId,
        [alive, backend, newPlayer, player, done, fail, accountId, sessionId](bool member) mutable {
            if (alive.expired() || !*alive.lock())
                return;
            if (!member) {
                Refuse(player, "account " + accountId + " is not a member of session " + sessionId);
                done(std::nullopt);
                return;
            }
            backend->GetStoredPlayerRecord(
                accountId,
                [alive, newPlayer, player, done,
                 accountId](const StoredPlayerRecord& stored) mutable {
                    if (alive.expired() || !*alive.lock())
                        return;
                    const auto record = RebuildPlayerRecord(accountId, stored, newPlayer);
                    if (!record) {
                        Refuse(player, "account " + accountId + " has no stored rating record");
                        done(std::nullopt);
                        return;
                    }
                    player.gameEndPlayerInfo = *record;
                    done(std::move(player));
                },
                fail);
        },
        fail);
}

}  // namespace chess
