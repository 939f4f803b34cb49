#pragma once
// The backend's one store interface. Request handlers hold no state of their own: everything a
// request reads or writes goes through here, so several backend processes can share one
// database. Each operation that writes more than one row is one transaction.
//
// Conflicts the caller must answer (a taken e-mail, display name or device id) come back as
// results; database failures throw SqlError.
//
// Adding an area (matchmaking, lobbies, ...): declare its operations in its own interface
// header, derive the store from it, and put the SQL in its own sql_store_<area>.cpp with its
// migration appended to the list in migrations.cpp.

#include <memory>
#include <string>
#include <vector>

#include "backend/store/multiplayer_store.h"
#include "backend/store/records.h"

namespace chess::backend {

enum class DeviceSignIn { Found, Created, NotFound };
enum class LinkResult { Linked, TakenByAnotherAccount };
enum class EmailLoginResult { Added, EmailTaken, AccountHasEmail };
enum class FriendResult { Added, AlreadyFriends, TooManyFriends };

// What a housekeeping sweep removes: rows nothing reads any more.
struct SweepCutoffs {
    int64_t now = 0;             // expired lobbies go, and expired reset tokens
    int64_t failuresBefore = 0;  // failed sign-in windows that started before this go
    int64_t keepAfter = 0;       // sessions expired, mail written, tickets given up before this go
    int64_t tokensBefore = 0;    // used or expired reset tokens made before this go
};

struct SweepCounts {
    int64_t failedSignIns = 0;
    int64_t resetTokens = 0;
    int64_t mails = 0;
    int64_t sessions = 0;
    int64_t lobbies = 0;
    int64_t tickets = 0;
    int64_t Total() const {
        return failedSignIns + resetTokens + mails + sessions + lobbies + tickets;
    }
};

class Store : public MultiplayerStore {
  public:
    virtual ~Store() = default;

    // "sqlite" or "postgresql".
    virtual std::string Kind() const = 0;
    // A trivial query: true when the database answers.
    virtual bool Ping() = 0;

    // --- accounts and logins
    // Finds the account bound to the device, or (with create) makes `fresh` and binds it.
    virtual DeviceSignIn SignInWithDevice(const std::string& deviceId, bool create,
                                          const Account& fresh, Account& out) = 0;
    // Makes an e-mail account; false when the e-mail is taken. A taken display name is left
    // unset instead of refusing the registration (displayNameSet tells which).
    virtual bool CreateEmailAccount(const Account& account, bool& displayNameSet) = 0;
    virtual std::optional<Account> FindAccount(const std::string& accountId) = 0;
    virtual std::optional<Account> FindAccountByEmail(const std::string& email) = 0;
    virtual std::optional<Account> FindAccountByDisplayName(const std::string& displayName) = 0;
    virtual std::vector<std::string> DevicesOf(const std::string& accountId) = 0;
    // force moves a device id bound to another account over to this one.
    virtual LinkResult LinkDevice(const std::string& accountId, const std::string& deviceId,
                                  bool force) = 0;
    // False when the device id was not bound to this account.
    virtual bool UnlinkDevice(const std::string& accountId, const std::string& deviceId) = 0;
    virtual EmailLoginResult AddEmailLogin(const std::string& accountId, const std::string& email,
                                           const std::string& passwordHash,
                                           const std::string& username) = 0;
    // False when another account has the name.
    virtual bool SetDisplayName(const std::string& accountId, const std::string& displayName) = 0;

    // --- sessions (by the hash of the token; the token itself is never stored)
    virtual void CreateSession(const std::string& tokenHash, const std::string& accountId,
                               int64_t expiresAt, int64_t now) = 0;
    virtual std::optional<SessionRecord> FindSession(const std::string& tokenHash) = 0;
    virtual void DeleteSession(const std::string& tokenHash) = 0;

    // --- sign-in failures counted per key ("account:ID", "address:IP") in a time window
    virtual int64_t CountSignInFailures(const std::string& key, int64_t windowStart) = 0;
    virtual void RecordSignInFailure(const std::string& key, int64_t now, int64_t windowStart) = 0;
    virtual void ClearSignInFailures(const std::string& key) = 0;

    // --- account recovery: the token's hash with its expiry, and the mail in the outbox.
    // Nothing is made when the account has had `limit` tokens made in its window; answers the
    // mail's id, or nothing then.
    virtual std::optional<int64_t> CreateRecovery(const std::string& tokenHash,
                                                  const std::string& accountId, int64_t expiresAt,
                                                  const OutboxMail& mail,
                                                  const WindowLimit& limit) = 0;
    // Uses the token once: sets the password when the token is known, unused and unexpired,
    // and ends every session of the account and every other reset token of it, so nothing the
    // old password opened stays open.
    virtual bool ResetPassword(const std::string& tokenHash, int64_t now,
                               const std::string& passwordHash) = 0;
    virtual bool RecoveryTokenValid(const std::string& tokenHash, int64_t now) = 0;
    virtual void MarkMailSent(int64_t mailId) = 0;
    virtual std::vector<OutboxMail> ListOutbox(int64_t afterId, int64_t limit) = 0;

    // --- player data
    // Writes the entries; false (and nothing written) when the player would hold more than
    // maxKeys keys.
    virtual bool UpdateUserData(const std::string& accountId, const UserDataMap& entries,
                                size_t maxKeys, int64_t now) = 0;
    // All keys when `keys` is empty.
    virtual UserDataMap GetUserData(const std::string& accountId,
                                    const std::vector<std::string>& keys) = 0;
    // Writes the statistics unless the player already has one of `mustBeAbsent`
    // (ServerOwned) or would hold more than maxNames names (TooManyNames); nothing is written
    // then.
    virtual StatisticsResult UpdateStatistics(const std::string& accountId,
                                              const std::vector<Statistic>& stats,
                                              const std::vector<std::string>& mustBeAbsent,
                                              size_t maxNames) = 0;
    // All statistics when `names` is empty.
    virtual std::vector<Statistic> GetStatistics(const std::string& accountId,
                                                 const std::vector<std::string>& names) = 0;
    // The event's id, or nothing (and nothing stored) when the player has written `limit`
    // events in its window.
    virtual std::optional<int64_t> AddEvent(const std::string& accountId, const std::string& name,
                                            const std::string& body, int64_t now,
                                            const WindowLimit& limit) = 0;
    virtual std::vector<PlayerEvent> ListEvents(const EventFilter& filter) = 0;

    // --- games played inside the app: nothing is written when the game's hash is stored
    // already, or when the player's record is no longer what the results were based on
    virtual GameResultSave SaveGameResult(const GameResultRecord& result) = 0;
    virtual bool IsGameStored(const std::string& gameHash) = 0;

    // --- friends
    virtual FriendResult AddFriend(const std::string& accountId, const std::string& friendId,
                                   size_t maxFriends) = 0;
    virtual bool RemoveFriend(const std::string& accountId, const std::string& friendId) = 0;
    // The player and its friends who have the statistic, highest value first, from `start`.
    virtual std::vector<LeaderboardEntry> FriendLeaderboard(const std::string& accountId,
                                                            const std::string& statistic,
                                                            int64_t start, int64_t count) = 0;

    // --- match sessions: which accounts belong to a session. The matchmaking, allocation and
    // lobby areas add members; the match server asks.
    virtual void AddSessionMember(const std::string& sessionId, const std::string& accountId,
                                  int64_t now) = 0;
    virtual bool IsSessionMember(const std::string& sessionId, const std::string& accountId) = 0;

    // --- housekeeping
    // Removes failed sign-in counts of past windows, used and expired reset tokens, old mail,
    // long-expired sessions, expired lobbies and long given-up tickets.
    virtual SweepCounts Sweep(const SweepCutoffs& cutoffs) = 0;
    // Several backend processes share one store, and one sweep a period serves them all: the
    // caller may sweep when no process has claimed a sweep after `claimedBefore`; the claim
    // is then the caller's, at `now`. Answers whether it is.
    virtual bool ClaimSweep(int64_t now, int64_t claimedBefore) = 0;
};

// Opens the store of a --db URL and brings its schema up to date.
std::unique_ptr<Store> OpenStore(const std::string& url, int poolSize);

}  // namespace chess::backend
