/*
 * Declares the store's SQL implementation, which turns calls on the Store interface into
 * statements on pooled connections. A typical operation borrows a connection from the one Database
 * the object owns, binds its arguments as parameters and turns the rows into the structs of
 * records.h. Changes that must hold together run inside one write transaction, and expected
 * outcomes such as a taken email come back as results, while other SQL errors reach the caller as
 * exceptions. OpenStore builds the object and hands it out as a plain Store.
 */
#pragma once
// The store on SQL: the same statements run on SQLite and PostgreSQL (see database.h), so the
// two stores differ only in the Database under them. The operations are split by area over
// sql_store_*.cpp.

#include <memory>

#include "backend/store/database.h"
#include "backend/store/store.h"

namespace chess::backend {

// No rows are cached between calls: the Database is the only member, so every answer comes from
// what the database holds at that moment, including what other processes wrote.
class SqlStore final : public Store {
  public:
    // Takes over the database and migrates it before returning. If the migration throws, no store
    // comes into being, so a caller never holds one with a half-prepared schema.
    explicit SqlStore(std::unique_ptr<Database> database);

    std::string Kind() const override;
    // Turns an SqlError, whether from getting the connection or from the query, into false; other
    // exceptions still reach the caller.
    bool Ping() override;

    // `fresh` must be a complete new account with its ids already chosen, because it is inserted
    // as it stands when the device is unknown and `create` is true. `out` is filled for Found and
    // Created and left alone for NotFound.
    DeviceSignIn SignInWithDevice(const std::string& deviceId, bool create, const Account& fresh,
                                  Account& out) override;
    // `account.email` must be set, since it is read without a check. False means the email is
    // taken, and `displayNameSet` is then not written. A taken display name does not fail the
    // call: the account is made without it and `displayNameSet` is false.
    bool CreateEmailAccount(const Account& account, bool& displayNameSet) override;
    std::optional<Account> FindAccount(const std::string& accountId) override;
    // The text is compared as given, while emails are stored in lower case, so the caller has to
    // pass lower case.
    std::optional<Account> FindAccountByEmail(const std::string& email) override;
    std::optional<Account> FindAccountByDisplayName(const std::string& displayName) override;
    std::vector<std::string> DevicesOf(const std::string& accountId) override;
    // Linking a device the account already has succeeds without a write. `force` matters only when
    // another account holds the device: it then moves the login over.
    LinkResult LinkDevice(const std::string& accountId, const std::string& deviceId,
                          bool force) override;
    // True only when this account held the device; a device of another account stays linked and
    // gives false.
    bool UnlinkDevice(const std::string& accountId, const std::string& deviceId) override;
    // Adds a login to an account that has none yet; it never replaces an existing email.
    EmailLoginResult AddEmailLogin(const std::string& accountId, const std::string& email,
                                   const std::string& passwordHash,
                                   const std::string& username) override;
    // False means the name conflicts with one already stored, found by the database during the
    // update.
    bool SetDisplayName(const std::string& accountId, const std::string& displayName) override;

    void CreateSession(const std::string& tokenHash, const std::string& accountId,
                       int64_t expiresAt, int64_t now) override;
    // Returns the row even when it has expired, so the caller must compare `expiresAt` with the
    // current time.
    std::optional<SessionRecord> FindSession(const std::string& tokenHash) override;
    void DeleteSession(const std::string& tokenHash) override;

    // `windowStart` is the current time less the window's length, and it is exclusive: a count
    // whose window opened exactly then is already 0.
    int64_t CountSignInFailures(const std::string& key, int64_t windowStart) override;
    // Pass the same window length as for CountSignInFailures, or the two will disagree on when a
    // window has run out.
    void RecordSignInFailure(const std::string& key, int64_t now, int64_t windowStart) override;
    void ClearSignInFailures(const std::string& key) override;

    std::optional<int64_t> CreateRecovery(const std::string& tokenHash,
                                          const std::string& accountId, int64_t expiresAt,
                                          const OutboxMail& mail,
                                          const WindowLimit& limit) override;
    bool ResetPassword(const std::string& tokenHash, int64_t now,
                       const std::string& passwordHash) override;
    bool RecoveryTokenValid(const std::string& tokenHash, int64_t now) override;
    void MarkMailSent(int64_t mailId) override;
    std::vector<OutboxMail> ListOutbox(int64_t afterId, int64_t limit) override;

    bool UpdateUserData(const std::string& accountId, const UserDataMap& entries, size_t maxKeys,
                        int64_t now) override;
    UserDataMap GetUserData(const std::string& accountId,
                            const std::vector<std::string>& keys) override;
    StatisticsResult UpdateStatistics(const std::string& accountId,
                                      const std::vector<Statistic>& stats,
                                      const std::vector<std::string>& mustBeAbsent,
                                      size_t maxNames) override;
    std::vector<Statistic> GetStatistics(const std::string& accountId,
                                         const std::vector<std::string>& names) override;
    std::optional<int64_t> AddEvent(const std::string& accountId, const std::string& name,
                                    const std::string& body, int64_t now,
                                    const WindowLimit& limit) override;
    std::vector<PlayerEvent> ListEvents(const EventFilter& filter) override;

    GameResultSave SaveGameResult(const GameResultRecord& result) override;
    bool IsGameStored(const std::string& gameHash) override;

    FriendResult AddFriend(const std::string& accountId, const std::string& friendId,
                           size_t maxFriends) override;
    bool RemoveFriend(const std::string& accountId, const std::string& friendId) override;
    std::vector<LeaderboardEntry> FriendLeaderboard(const std::string& accountId,
                                                    const std::string& statistic, int64_t start,
                                                    int64_t count) override;

    void AddSessionMember(const std::string& sessionId, const std::string& accountId,
                          int64_t now) override;
    bool IsSessionMember(const std::string& sessionId, const std::string& accountId) override;

    // Queue, lobbies and match servers: sql_store_matchmaking.cpp, sql_store_lobbies.cpp,
    // sql_store_servers.cpp.
    void CreateTicket(const TicketRecord& ticket) override;
    std::optional<TicketRecord> FindTicket(const std::string& ticketId) override;
    int64_t CancelTickets(const std::string& queueName, const std::string& entityId) override;
    std::vector<std::pair<TicketRecord, TicketRecord>> ReservePairs(
        const std::string& queueName, int64_t now, int64_t staleBefore, const PairingRule& rule,
        const std::function<std::string()>& newMatchId) override;
    bool CompleteMatch(const MatchRecord& match, int64_t now) override;
    void ReleasePair(const std::string& matchId) override;
    std::optional<MatchRecord> FindMatch(const std::string& matchId) override;
    bool CreateLobby(const LobbyRecord& lobby) override;
    std::vector<LobbyRecord> FindLobbies(const std::vector<LobbyCondition>& conditions, int64_t now,
                                         int64_t limit) override;
    std::optional<LobbyRecord> GetLobby(const std::string& lobbyId, int64_t now) override;
    JoinResult JoinLobby(const std::string& connectionString, const LobbyMember& member,
                         int64_t now, std::string& lobbyId) override;
    LobbyUpdateResult UpdateLobby(const std::string& lobbyId, const std::string& entityId,
                                  const std::map<std::string, std::string>& data,
                                  const std::optional<std::string>& newOwner, size_t maxKeys,
                                  int64_t now, int64_t expiresAt) override;
    bool LeaveLobby(const std::string& lobbyId, const std::string& entityId) override;
    int64_t DeleteExpiredLobbies(int64_t now) override;
    bool InsertServer(const ServerRecord& server) override;
    void SetServerPid(const std::string& serverId, int64_t pid) override;
    bool MarkServerReady(const std::string& serverId) override;
    bool MarkServerEnded(const std::string& serverId) override;
    std::optional<ServerRecord> FindServer(const std::string& serverId) override;
    std::optional<ServerRecord> FindServerBySession(const std::string& sessionId) override;
    bool AssignSession(const std::string& serverId, const std::string& sessionId) override;
    void DeleteServer(const std::string& serverId) override;
    std::vector<ServerRecord> ListServers(const std::string& address) override;
    int64_t CountServersOfMember(const std::string& accountId) override;
    std::map<std::string, int64_t> CountTicketsByState() override;
    std::map<std::string, int64_t> CountServersByState() override;
    SweepCounts Sweep(const SweepCutoffs& cutoffs) override;
    bool ClaimSweep(int64_t now, int64_t claimedBefore) override;

  private:
    // Rows of a table by its `state` column; the table is one of ours, never outside input.
    std::map<std::string, int64_t> CountByState(std::string_view table);

    // Owned by this object alone and destroyed with it.
    std::unique_ptr<Database> database_;
};

}  // namespace chess::backend
