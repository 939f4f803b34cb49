#pragma once
// The rows of the multiplayer areas: queue tickets and matches, lobbies, and the match servers
// this backend's hosts run. Times are Unix seconds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace chess::backend {

// A ticket's state as the store keeps it. Pairing: two tickets were put together and wait for
// their match server; clients still read that as waiting.
enum class TicketState { Waiting, Pairing, Matched, Canceled };

struct RegionLatency {
    std::string region;
    int64_t latency = 0;  // milliseconds
};

struct TicketRecord {
    std::string ticketId;
    std::string queueName;
    std::string entityId;
    std::string accountId;
    int64_t rate = 0;
    std::vector<RegionLatency> latencies;
    int64_t createdAt = 0;
    int64_t giveUpAt = 0;
    TicketState state = TicketState::Waiting;
    std::optional<std::string> matchId;
    std::string cancellationReason;  // "Cancelled", "Timeout" or "Replaced"
};

struct MatchMember {
    std::string entityId;
    std::string accountId;
    std::string ticketId;
    int64_t rate = 0;
};

struct MatchRecord {
    std::string matchId;  // also the match server's session id
    std::string queueName;
    std::vector<MatchMember> members;
    std::string serverId;
    std::string address;
    int64_t port = 0;
    std::string region;
    int64_t createdAt = 0;
};

struct LobbyMember {
    std::string entityId;
    std::string accountId;
};

struct LobbyRecord {
    std::string lobbyId;
    std::string connectionString;
    std::string ownerEntityId;  // empty when the owner left
    int64_t maxPlayers = 2;
    std::string stringKey1;
    std::string stringKey2;
    std::map<std::string, std::string> lobbyData;
    std::vector<LobbyMember> members;  // in the order they joined
    int64_t createdAt = 0;
    int64_t expiresAt = 0;
};

// The search keys a lobby filter may compare.
enum class LobbyKey { StringKey1, StringKey2 };

struct LobbyCondition {
    LobbyKey key;
    std::string value;
};

enum class JoinResult { Joined, AlreadyMember, NotFound, Full };
enum class LobbyUpdateResult {
    Updated,
    NotFound,
    NotMember,
    OwnerNotMember,
    NotOwner,
    TooManyKeys
};

// Starting: spawned, not yet reported ready. Standby: ready, waiting in the warm pool.
// Active: ready and serving a session. Ended: its match is over; the process lingers a short
// while for the players' end screens and no longer counts toward an account's servers.
enum class ServerState { Starting, Standby, Active, Ended };

struct ServerRecord {
    std::string serverId;
    std::string buildId;
    std::optional<std::string> sessionId;
    std::string address;
    int64_t port = 0;
    std::string region;
    int64_t pid = 0;
    ServerState state = ServerState::Starting;
    int64_t createdAt = 0;
};

}  // namespace chess::backend
