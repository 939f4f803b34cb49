#pragma once
// The records of the backend's multiplayer services as the client hands them to the game:
// matchmaking tickets and matches, lobbies, and the address of an allocated match server.

#include <map>
#include <string>
#include <vector>

namespace chess {

// Where a match server listens for its players.
struct ServerDetails {
    std::string ipv4Address;
    int port = 0;
    std::string region;
};

struct MatchmakingTicketRequest {
    std::string queueName = "DefaultQueue";
    int giveUpAfterSeconds = 120;
    std::string region = "EastUs";
    int latency = 100;  // milliseconds to the region
    int rate = 0;       // the backend matches by the stored rating; this is only a hint
};

struct MatchmakingTicket {
    std::string ticketId;
    std::string status;              // "WaitingForMatch", "Matched" or "Canceled"
    std::string matchId;             // when "Matched"
    std::string cancellationReason;  // "Cancelled", "Timeout" or "Replaced" when "Canceled"
};

struct MatchmakingMatch {
    std::string matchId;  // also the session id of its server
    std::vector<std::string> memberEntityIds;
    ServerDetails serverDetails;
};

struct MultiplayerServer {
    std::string sessionId;
    ServerDetails serverDetails;
};

// A lobby as a search finds it (no members or lobby data) or as a member reads it.
struct Lobby {
    std::string lobbyId;
    std::string connectionString;
    std::string ownerEntityId;  // empty when the owner left
    int maxPlayers = 0;
    int memberCount = 0;
    std::vector<std::string> memberEntityIds;  // only when read by a member
    std::map<std::string, std::string> searchData;
    std::map<std::string, std::string> lobbyData;  // only when read by a member
};

}  // namespace chess
