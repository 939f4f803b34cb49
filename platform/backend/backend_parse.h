#pragma once
// Reading chess-backend's JSON answers into the client's records. Each throws
// nlohmann::json::exception on an answer that lacks a member; the client turns that into an
// "UnexpectedAnswer" error.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/backend_types.h"
#include "platform/backend/multiplayer_types.h"

namespace chess::backend_parse {

// The answer's JSON object, or a discarded value when it is malformed or nested deeper than
// any answer of the backend (parsing deep nesting recurses once per level).
nlohmann::json ParseAnswer(const std::string& text);

SignInResult SignIn(const nlohmann::json& answer);
PlayerProfile Profile(const nlohmann::json& profile);
std::vector<StatisticValue> Statistics(const nlohmann::json& list);
nlohmann::json StatisticsJson(const std::vector<StatisticValue>& statistics);
std::vector<FriendLeaderboardEntry> Leaderboard(const nlohmann::json& entries);
MatchmakingTicket Ticket(const nlohmann::json& answer);
MatchmakingMatch Match(const nlohmann::json& answer);
MultiplayerServer Server(const nlohmann::json& answer);
Lobby LobbyRecord(const nlohmann::json& lobby);

}  // namespace chess::backend_parse
