/*
 * Decides whether an announced player may count and replaces what the client said about itself
 * with what the backend has stored. Admit first asks whether the account belongs to the session,
 * then fetches its record; RebuildPlayerRecord makes the rating record from it and
 * ApplyStoredSquad checks the squad and refills the values derived from it. The answers arrive
 * through callbacks, so each step works on copies and first checks that the admission still
 * exists. The outcome goes to `done`: the player to count, or nothing for a refusal.
 */
#include "match/player_admission.h"

#include "ai/squad.h"
#include "data/pieces_amount_text.h"
#include "data/progress_text.h"
#include "match/player.h"
#include "match/squad_check.h"
#include "platform/log/log.h"

namespace chess {

namespace {

// Writes the log entry only; the caller must still report the refusal through `done`.
void Refuse(const MatchPlayer& player, const std::string& reason) {
    log::Debug("Refused the player of connection " + std::to_string(player.connection) + ": " +
               reason);
}

}  // namespace

// The stored progress text comes first and the new player's values serve only where no such text
// exists. A text that yields nothing when read is not replaced by them: the result is then empty
// and the player is refused.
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
    // The new player's rate is just a starting value; a stored "Rate" overwrites it in the loop
    // below. With a new player's rate of 1000 and a stored 1200 the record says 1200, and with no
    // such statistic it stays 1000.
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

// Returns the reason for a refusal, or nothing on success. The checks all come before the first
// assignment, so a refused player is left unchanged. player.squad itself is kept, since the
// announced list carries the order of the pieces and the stored amounts do not.
std::optional<std::string> ApplyStoredSquad(MatchPlayer& player, const StoredPlayerRecord& stored,
                                            const std::optional<NewPlayerRecord>& newPlayer,
                                            const GameData& balance) {
    // One rule for both amounts, with the member pointer picking the new player's field: stored
    // text if there is one, else the new player's amount, else nothing.
    auto amount = [&newPlayer](
                      const std::optional<std::string>& text,
                      PiecesAmount NewPlayerRecord::*fallback) -> std::optional<PiecesAmount> {
        if (text)
            return ReadPiecesAmountText(*text);
        if (newPlayer)
            return (*newPlayer).*fallback;
        return std::nullopt;
    };
    const std::optional<PiecesAmount> squad = amount(stored.piecesInSquad, &NewPlayerRecord::squad);
    const std::optional<PiecesAmount> stock = amount(stored.piecesInStock, &NewPlayerRecord::stock);
    if (!squad || !stock)
        return "no readable stored squad and stock";
    if (auto reason = CheckAnnouncedSquad(player.squad, *squad))
        return reason;
    const BoardFormatParameters* full =
        balance.allBoardFormatParameters.boardFormatParameters.get(BoardFormat::_8x8);
    // The squad size follows from the 8x8 board's parameters; if the balance has no entry for that
    // format, 0 is passed on.
    const int squadSize = full ? full->boardSymbolsCount : 0;
    if (auto reason = CheckSquadRules(*squad, *stock, balance.allPieceTypeParameters, squadSize))
        return reason;
    // The stock, the power and the rate limit the client announced are overwritten here with
    // values from the store and the server's own balance, so the match does not depend on the
    // client's figures.
    player.stock = Player::SquadAsList(*stock);
    player.squadPower = SquadPower(balance.allPieceTypeParameters, player.squad);
    player.rateLimit = balance.gamePlayParameters.rateLimit;
    return std::nullopt;
}

// `done` runs at once when there is no backend or an id is empty, otherwise when the answers are
// in. If the admission is gone by then, `done` is not called at all, so a caller must not count on
// an answer after that.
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
    // The callbacks take copies of these members instead of `this`, because they can run after the
    // admission has been destroyed. Each tests `alive` before it does anything else.
    std::weak_ptr<bool> alive = alive_;
    MatchBackend* backend = backend_;
    const std::optional<NewPlayerRecord> newPlayer = newPlayer_;
    const GameData* balance = balance_;
    // Shared by both requests: an error in either one refuses the player, so an unreachable
    // backend lets nobody in.
    auto fail = [alive, player, done](const BackendError& error) {
        if (alive.expired() || !*alive.lock())
            return;
        log::Debug("Error: " + error.GenerateErrorReport());
        Refuse(player, "the backend could not confirm the account");
        done(std::nullopt);
    };
    // Membership is settled before the record is fetched, so no stored data is requested for an
    // account outside the session. The lambdas are mutable because the inner one changes its copy
    // of the player and moves it out.
    backend_->IsSessionMember(
        sessionId, accountId,
        [alive, backend, newPlayer, balance, player, done, fail, accountId,
         sessionId](bool member) mutable {
            if (alive.expired() || !*alive.lock())
                return;
            if (!member) {
                Refuse(player, "account " + accountId + " is not a member of session " + sessionId);
                done(std::nullopt);
                return;
            }
            backend->GetStoredPlayerRecord(
                accountId,
                [alive, newPlayer, balance, player, done,
                 accountId](const StoredPlayerRecord& stored) mutable {
                    if (alive.expired() || !*alive.lock())
                        return;
                    const auto record = RebuildPlayerRecord(accountId, stored, newPlayer);
                    if (!record) {
                        Refuse(player, "account " + accountId + " has no stored rating record");
                        done(std::nullopt);
                        return;
                    }
                    // Without balance data the squad check is left out, and the announced squad
                    // and stock stay as they are.
                    if (balance) {
                        if (auto reason = ApplyStoredSquad(player, stored, newPlayer, *balance)) {
                            Refuse(player, "account " + accountId + ": " + *reason);
                            done(std::nullopt);
                            return;
                        }
                    }
                    // Replaces the announced rating record as a whole, after both checks have
                    // passed.
                    player.gameEndPlayerInfo = *record;
                    done(std::move(player));
                },
                fail);
        },
        fail);
}

}  // namespace chess
