#pragma once
// Replays a match against the AI that was played inside the app (game_record.h) with the same
// admission and referee a hosted match server runs: the player's record and squad come from
// what the backend stored; a GameManager on its own board, fed the recorded squads
// and moves, checks every move and the claimed end as it checks a client's calls, and at an
// accepted end rates the player and hands the results (progress text, statistics, game report)
// to the MatchBackend, exactly as at the end of a hosted match. Nothing reaches the backend for
// a game that is refused.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/game_data.h"
#include "match/game_record.h"
#include "match/match_backend.h"
#include "match/player_admission.h"

namespace chess {

// The player as the backend knows it: what it has stored for the account (or, where nothing
// is stored, what a new account starts with). The rating record and the squad are taken from
// here exactly as a hosted match server takes them, never from the app.
struct InAppGamePlayer {
    std::string accountId;
    StoredPlayerRecord stored;
    NewPlayerRecord newPlayer;
    std::optional<std::string> playerName;
};

// Why a game is refused, or nothing when it was replayed and its results went to `backend`.
// `wallClockMicros` is the instant of the end (the day of the daily win bonus).
std::optional<std::string> ReplayInAppGame(const GameData& gameData, const GameRecord& game,
                                           const InAppGamePlayer& player, MatchBackend& backend,
                                           std::function<int64_t()> wallClockMicros);

// Whether the AI's rating of a match lies where the AI's rule puts it for a player of
// `playerRate`: within the random spread around it, capped as the AI caps it.
bool AIRateFits(int aiRate, int playerRate, int rateLimit);

}  // namespace chess
