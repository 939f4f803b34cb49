#pragma once
// The records the backend client hands to the game: sign-in results, profiles, statistics,
// leaderboard entries and the error of a failed request.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace chess {

// Why a backend request failed. The game logs GenerateErrorReport() after "Error: " and shows
// its own message keys, never this text.
struct BackendError {
    int httpStatus = 0;  // 0 when no answer came (no connection, timeout, not signed in)
    std::string code;    // the backend's fixed code, e.g. "DisplayNameTaken"
    std::string message;

    // "CODE (STATUS): MESSAGE", or "CODE: MESSAGE" without an HTTP answer.
    std::string GenerateErrorReport() const;
};

struct LinkedAccount {
    std::string platform;  // "Email" or "AndroidDevice"
    std::string email;     // empty for a device
    std::string username;
    std::string deviceId;
};

struct PlayerProfile {
    std::string accountId;
    std::string entityId;
    std::optional<std::string> displayName;
    std::vector<LinkedAccount> linkedAccounts;  // the e-mail login first
    std::vector<std::string> contactEmails;
};

struct SignInResult {
    std::string accountId;
    std::string entityId;
    bool newlyCreated = false;
    PlayerProfile profile;  // account id, entity id and display name
    std::optional<std::string> username;
    std::optional<std::string> email;
};

struct StatisticValue {
    std::string name;
    int64_t value = 0;
    bool operator==(const StatisticValue&) const = default;
};

struct FriendLeaderboardEntry {
    int64_t position = 0;
    std::string accountId;
    std::string displayName;
    int64_t value = 0;
};

}  // namespace chess
