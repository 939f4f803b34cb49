#pragma once
// The rows the store hands back, as plain structs. Times are Unix seconds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace chess::backend {

struct Account {
    std::string accountId;  // the player's account id (what friends and server writes name)
    std::string entityId;   // the player's entity id in the title (what matchmaking names)
    std::optional<std::string> displayName;
    std::optional<std::string> username;
    std::optional<std::string> email;  // stored in lower case
    std::optional<std::string> passwordHash;
    int64_t createdAt = 0;
};

struct Statistic {
    std::string name;
    int64_t value = 0;
    bool operator==(const Statistic&) const = default;
};

struct LeaderboardEntry {
    int64_t position = 0;
    std::string accountId;
    std::string displayName;
    int64_t value = 0;
};

struct PlayerEvent {
    int64_t id = 0;
    std::string accountId;
    std::string name;
    std::string body;  // the JSON object as it arrived
    int64_t createdAt = 0;
};

struct OutboxMail {
    int64_t id = 0;
    std::string recipient;
    std::string subject;
    std::string body;
    int64_t createdAt = 0;
    bool sent = false;
};

struct SessionRecord {
    std::string accountId;
    int64_t expiresAt = 0;
};

// Which events an operator lists: all, or those of one name and/or one player, after an id.
struct EventFilter {
    std::optional<std::string> name;
    std::optional<std::string> accountId;
    int64_t afterId = 0;
    int64_t limit = 100;
};

using UserDataMap = std::map<std::string, std::string>;

// At most `max` rows of a kind since the time `since` (Unix seconds); max 0 is no limit.
struct WindowLimit {
    int64_t max = 0;
    int64_t since = 0;
};

enum class StatisticsResult { Written, ServerOwned, TooManyNames };
enum class GameResultSave { Stored, AlreadyStored, RecordChanged };

// What the end of a replayed game writes for its player, stored at once with the game's hash
// (a digest of the game as sent), so one game is stored once.
struct GameResultRecord {
    std::string accountId;
    std::string gameHash;
    int64_t createdAt = 0;
    // What the results were computed from: the player's "Rate", "Wins" and "Losses" (by name)
    // and "ProgressData" text as read before the replay. Another write in between (a second
    // game, a hosted match) makes the results stale.
    std::vector<Statistic> basedOnStatistics;
    std::optional<std::string> basedOnProgress;
    UserDataMap userData;
    std::vector<Statistic> statistics;
    std::vector<std::pair<std::string, std::string>> events;  // name, body (JSON text)
};

}  // namespace chess::backend
