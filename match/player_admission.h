#pragma once
// Who a player is, on a hosted match server: before a player object counts for the match, its
// account must be a member of the match's session by the backend's word, and the rating
// record the match uses (rating, wins, losses, deviation, volatility, win bonus, rewards
// points) is rebuilt from what the backend has stored for that account; the client's own
// claims are not taken; an account that has stored nothing yet counts with the record every new
// account starts with. In-app servers (tutorial, matches against the AI in the app) admit the
// client's record as it is.

#include <functional>
#include <memory>
#include <optional>

#include "data/game_data.h"
#include "data/records.h"
#include "match/match_backend.h"
#include "match/match_player.h"

namespace chess {

// What an account that has stored nothing yet counts with: the new-player progress record,
// starting rating, squad and stock of the game's data.
struct NewPlayerRecord {
    ProgressData progressData;
    int rate = 0;
    PiecesAmount squad;
    PiecesAmount stock;
};

class PlayerAdmission {
  public:
    // `backend` null: an in-app server, which admits every player as announced. Without
    // `newPlayer`, an account without a stored progress text is refused. With `balance` (the
    // balance values the server plays by), the announced squad must be the stored one and
    // keep the squad rules; the stock, the squad's power and the rating cap become the
    // server's.
    explicit PlayerAdmission(MatchBackend* backend,
                             std::optional<NewPlayerRecord> newPlayer = std::nullopt,
                             const GameData* balance = nullptr)
        : backend_(backend), newPlayer_(std::move(newPlayer)), balance_(balance) {}
    ~PlayerAdmission() { *alive_ = false; }
    PlayerAdmission(const PlayerAdmission&) = delete;
    PlayerAdmission& operator=(const PlayerAdmission&) = delete;

    // `done` gets the player as admitted (its record rebuilt), or nothing when refused (the
    // reason is logged). It runs later on the main thread, or at once without a backend; never
    // after the admission is gone.
    void Admit(MatchPlayer player, std::function<void(std::optional<MatchPlayer>)> done);

  private:
    MatchBackend* backend_;
    std::optional<NewPlayerRecord> newPlayer_;
    const GameData* balance_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The rating record of a player from the backend's stored statistics and progress text; the
// account id is kept. What is not stored comes from `newPlayer`; nothing when the progress
// text is unreadable, or missing without `newPlayer`.
std::optional<GameEndPlayerInfo> RebuildPlayerRecord(
    const std::string& accountId, const StoredPlayerRecord& stored,
    const std::optional<NewPlayerRecord>& newPlayer = std::nullopt);

// Takes the stored squad and stock (or the new player's) for `player` by the balance values
// of `balance`; the reason when the player's squad may not play.
std::optional<std::string> ApplyStoredSquad(MatchPlayer& player, const StoredPlayerRecord& stored,
                                            const std::optional<NewPlayerRecord>& newPlayer,
                                            const GameData& balance);

}  // namespace chess
