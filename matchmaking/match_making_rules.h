#pragma once
// The fixed rules of finding a match through the backend, shared by the menu's matchmaking and
// by chess-bot: the queue and entity names, the queue's waiting limit by rating and the time
// waited as shown, the two lobby filters of a friend invitation, and the lobby data by which
// the invitee tells the inviter where the match server is.

#include <map>
#include <optional>
#include <string>

#include "data/records.h"
#include "platform/backend/multiplayer_types.h"

namespace chess {

inline constexpr const char* kQueueName = "DefaultQueue";
inline constexpr const char* kDefaultEntityType = "title_player_account";
// The region asked for when a match server is requested.
inline constexpr const char* kPreferredServerRegion = "EastUs";
inline constexpr int kTicketGiveUpSeconds = 120;
inline constexpr int kTicketPollSeconds = 7;
inline constexpr int kTicketLatency = 100;  // milliseconds written for the ticket's region
inline constexpr int kLobbyMaxPlayers = 2;

// The seconds a player of this rating waits in the queue before playing the AI: the whole
// part of (rate - 500) / 1500 * 70 in single precision, at least 7.
int MaxWaitingTime(int rate);

// Minutes, ":", seconds, neither padded: 7 s is "0:7", 65 s is "1:5".
std::string WaitingTimeText(int seconds);

// The lobby search keys: the invitee's and the inviter's display names.
inline constexpr const char* kInviteeKey = "string_key1";
inline constexpr const char* kInviterKey = "string_key2";
// Lobbies that invite the player; lobbies from one friend that invite the player. Names are
// quoted, so a name is only ever compared.
std::string InvitationsFilter(const std::string& displayName);
std::string InvitationFromFilter(const std::string& displayName, const std::string& friendName);

// The lobby data the invitee writes: "Address", "Port" (decimal) and "SessionID".
std::map<std::string, std::string> ServerLobbyData(const MultiplayerServer& server);
// The friend match those data describe (GlobalClient, vsFriend), or nothing while "SessionID"
// is missing or the port is not a port.
std::optional<GamePlayParameters> FriendMatchFromLobbyData(
    const std::map<std::string, std::string>& lobbyData, const GamePlayParameters& current);

}  // namespace chess
