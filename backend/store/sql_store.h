#pragma once
// The store on SQL: the same statements run on SQLite and PostgreSQL (see database.h), so the
// two stores differ only in the Database under them. The operations are split by area over
// sql_store_*.cpp.

#include <memory>

#include "backend/store/database.h"
#include "backend/store/store.h"

namespace chess::backend {

class SqlStore final : public Store {
  public:
    explicit SqlStore(std::unique_ptr<Database> database);

    std::string Kind() const override;
    bool Ping() override;

    DeviceSignIn SignInWithDevice(const std::string& deviceId, bool create, const Account& fresh,
                                  Account& out) override;
    bool CreateEmailAccount(const Account& account, bool& displayNameSet) override;
    std::optional<Account> FindAccount(const std::string& accountId) override;
    std::optional<Account> FindAccountByEmail(const std::string& email) override;
    std::optional<Account> FindAccountByDisplayName(const std::string& displayName) override;
    std::vector<std::string> DevicesOf(const std::string& accountId) override;
    LinkResult LinkDevice(const std::string& accountId, const std::string& deviceId,
                          bool force) override;
    bool UnlinkDevice(const std::string& accountId, const std::string& deviceId) override;
    EmailLoginResult AddEmailLogin(const std::string& accountId, const std::string& email,
                                   const std::string& passwordHash,
                                   const std::string& username) override;
    bool SetDisplayName(const std::string& accountId, const std::string& displayName) override;

    void CreateSession(const std::string& tokenHash, const std::string& accountId,
                       int64_t expiresAt, int64_t now) override;
    std::optional<SessionRecord> FindSession(const std::string& tokenHash) override;
    void DeleteSession(const std::string& tokenHash) override;

    int64_t CountSignInFailures(const std::string& key, int64_t windowStart) override;
    void RecordSignInFailure(const std::string& key, int64_t now, int64_t windowStart) override;
    void ClearSignInFailures(const std::string& key) override;

    int64_t CreateRecovery(const std::string& tokenHash, const std::string& accountId,
                           int64_t expiresAt, const OutboxMail& mail) override;
    bool ResetPassword(const std::string& tokenHash, int64_t now,
                       const std::string& passwordHash) override;
    bool RecoveryTokenValid(const std::string& tokenHash, int64_t now) override;
    void MarkMailSent(int64_t mailId) override;
    std::vector<OutboxMail> ListOutbox(int64_t afterId, int64_t limit) override;

    bool UpdateUserData(const std::string& accountId, const UserDataMap& entries, size_t maxKeys,
                        int64_t now) override;
    UserDataMap GetUserData(const std::string& accountId,
                            const std::vector<std::string>& keys) override;
    bool UpdateStatistics(const std::string& accountId, const std::vector<Statistic>& stats,
                          const std::vector<std::string>& mustBeAbsent) override;
    std::vector<Statistic> GetStatistics(const std::string& accountId,
                                         const std::vector<std::string>& names) override;
    int64_t AddEvent(const std::string& accountId, const std::string& name, const std::string& body,
                     int64_t now) override;
    std::vector<PlayerEvent> ListEvents(const EventFilter& filter) override;

    FriendResult AddFriend(const std::string& accountId, const std::string& friendId,
                           size_t maxFriends) override;
    bool RemoveFriend(const std::string& accountId, const std::string& friendId) override;
    std::vector<LeaderboardEntry> FriendLeaderboard(const std::string& accountId,
                                                    const std::string& statistic, int64_t start,
                                                    int64_t count) override;

    void AddSessionMember(const std::string& sessionId, const std::string& accountId,
                          int64_t now) override;
    bool IsSessionMember(const std::string& sessionId, const std::string& accountId) override;

  private:
    std::unique_ptr<Database> database_;
};

}  // namespace chess::backend
