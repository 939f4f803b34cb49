#pragma once
// The store operations of the queue, the lobbies and the match servers. Everything the
// multiplayer handlers know lives here, so any backend process sharing the database can answer
// any request: the pairing step, a ticket poll, a lobby update or a server's ready report.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/store/multiplayer_records.h"

namespace chess::backend {

// Chooses pairs among the waiting tickets of a queue (given in rating order); answers indexes.
using PairingRule =
    std::function<std::vector<std::pair<size_t, size_t>>(const std::vector<TicketRecord>&)>;

class MultiplayerStore {
  public:
    virtual ~MultiplayerStore() = default;

    // --- matchmaking
    // Stores a waiting ticket; the creator's other waiting tickets in the queue end "Replaced".
    virtual void CreateTicket(const TicketRecord& ticket) = 0;
    virtual std::optional<TicketRecord> FindTicket(const std::string& ticketId) = 0;
    // Cancels the entity's waiting and pairing tickets in the queue; answers how many.
    virtual int64_t CancelTickets(const std::string& queueName, const std::string& entityId) = 0;
    // The pairing step, one process at a time across all processes: ends tickets past their
    // give-up time ("Timeout"), returns pairs reserved before `staleBefore` to waiting, applies
    // the rule to the waiting tickets and marks each pair Pairing with a new match id (made by
    // newMatchId). Answers the reserved pairs; none when another process holds the step.
    virtual std::vector<std::pair<TicketRecord, TicketRecord>> ReservePairs(
        const std::string& queueName, int64_t now, int64_t staleBefore, const PairingRule& rule,
        const std::function<std::string()>& newMatchId) = 0;
    // Stores the match and marks both tickets Matched, if both are still reserved for it.
    virtual bool CompleteMatch(const MatchRecord& match, int64_t now) = 0;
    // Returns the tickets still reserved for the match to waiting.
    virtual void ReleasePair(const std::string& matchId) = 0;
    virtual std::optional<MatchRecord> FindMatch(const std::string& matchId) = 0;

    // --- lobbies
    // Stores the lobby with its owner as its one member; false when the id or connection
    // string is taken.
    virtual bool CreateLobby(const LobbyRecord& lobby) = 0;
    // Unexpired lobbies meeting every condition, oldest first.
    virtual std::vector<LobbyRecord> FindLobbies(const std::vector<LobbyCondition>& conditions,
                                                 int64_t now, int64_t limit) = 0;
    virtual std::optional<LobbyRecord> GetLobby(const std::string& lobbyId, int64_t now) = 0;
    virtual JoinResult JoinLobby(const std::string& connectionString, const LobbyMember& member,
                                 int64_t now, std::string& lobbyId) = 0;
    // Writes the data (an empty value removes a key) and, when given, the new owner. The
    // caller must be a member; a member who is not the owner may only make itself the owner.
    virtual LobbyUpdateResult UpdateLobby(const std::string& lobbyId, const std::string& entityId,
                                          const std::map<std::string, std::string>& data,
                                          const std::optional<std::string>& newOwner,
                                          size_t maxKeys, int64_t now, int64_t expiresAt) = 0;
    // False when the entity was not a member. The last member out removes the lobby; an owner
    // who leaves leaves the lobby without an owner.
    virtual bool LeaveLobby(const std::string& lobbyId, const std::string& entityId) = 0;
    virtual int64_t DeleteExpiredLobbies(int64_t now) = 0;

    // --- match servers
    // False when a live server of this address already has the port, or the session is taken.
    virtual bool InsertServer(const ServerRecord& server) = 0;
    // Starting becomes Active when the server has a session, Standby otherwise; false when the
    // server is unknown or already reported.
    // The process id, known once the process is started (after its port is held).
    virtual void SetServerPid(const std::string& serverId, int64_t pid) = 0;
    virtual bool MarkServerReady(const std::string& serverId) = 0;
    // Active becomes Ended: the server's match is over. False when it was not Active.
    virtual bool MarkServerEnded(const std::string& serverId) = 0;
    virtual std::optional<ServerRecord> FindServer(const std::string& serverId) = 0;
    virtual std::optional<ServerRecord> FindServerBySession(const std::string& sessionId) = 0;
    // Gives a Standby server its session (it becomes Active); false when it is not Standby or
    // the session is taken.
    virtual bool AssignSession(const std::string& serverId, const std::string& sessionId) = 0;
    virtual void DeleteServer(const std::string& serverId) = 0;
    // The match servers of one address (one host's; empty: of every address), every state.
    virtual std::vector<ServerRecord> ListServers(const std::string& address) = 0;
    // How many match servers serve sessions the account belongs to, their ended matches aside.
    virtual int64_t CountServersOfMember(const std::string& accountId) = 0;

    // --- figures of the operator's scrape, across every backend process
    // Tickets of every queue by state ("waiting", "pairing", "matched", "canceled").
    virtual std::map<std::string, int64_t> CountTicketsByState() = 0;
    // Match servers by state ("starting", "standby", "active", "ended").
    virtual std::map<std::string, int64_t> CountServersByState() = 0;
};

}  // namespace chess::backend
