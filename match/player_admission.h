#pragma once
// Who a player is, on a hosted match server: before a player object counts for the match, its
// account must be a member of the match's session by the backend's word, and the rating
// record the match uses (rating, wins, losses, deviation, volatility, win bonus, rewards
// points) is rebuilt from what the backend has stored for that account; the client's own
// claims are not taken. In-app servers (tutorial, matches against the AI in the app) admit the
// client's record as it is.

#include <functional>
#include <memory>
#include <optional>

#include "match/match_backend.h"
#include "match/match_player.h"

namespace chess {

class PlayerAdmission {
  public:
    // `backend` null: an in-app server, which admits every player as announced.
    explicit PlayerAdmission(MatchBackend* backend) : backend_(backend) {}
    ~PlayerAdmission() { *alive_ = false; }
    PlayerAdmission(const PlayerAdmission&) = delete;
    PlayerAdmission& operator=(const PlayerAdmission&) = delete;

    // `done` gets the player as admitted (its record rebuilt), or nothing when refused (the
    // reason is logged). It runs later on the main thread, or at once without a backend; never
    // after the admission is gone.
    void Admit(MatchPlayer player, std::function<void(std::optional<MatchPlayer>)> done);

  private:
    MatchBackend* backend_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The rating record of a player from the backend's stored statistics and progress text; the
// account id is kept. Nothing when the progress text is missing or unreadable.
std::optional<GameEndPlayerInfo> RebuildPlayerRecord(const std::string& accountId,
                                                     const StoredPlayerRecord& stored);

}  // namespace chess
