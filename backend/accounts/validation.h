#pragma once
// Checks of every text a request brings in, applied where it enters. The bounds are the
// backend's own: large enough for the game's texts, small enough that no request can grow the
// store without limit.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace chess::backend {

namespace limits {
constexpr size_t kEmail = 254;
constexpr size_t kPasswordMin = 6;
constexpr size_t kPasswordMax = 128;
constexpr size_t kDisplayName = 32;  // characters; "Player" and a 16-digit entity id fit
constexpr size_t kUsername = 32;
constexpr size_t kDeviceId = 128;
constexpr size_t kName = 64;  // user-data keys, statistic names, event names, title id
constexpr size_t kUserDataValue = 64 * 1024;
constexpr size_t kUserDataKeysPerPlayer = 64;
constexpr size_t kEntriesPerRequest = 32;  // user-data keys or statistics in one request
constexpr size_t kEventBody = 16 * 1024;
constexpr size_t kFriends = 200;
constexpr size_t kLeaderboardPage = 100;
constexpr size_t kSessionId = 128;
}  // namespace limits

// One "@" with text on both sides, a dot in the domain, no spaces or control characters.
bool IsValidEmail(std::string_view email);
// Lower-cases the ASCII letters: one address has one account whatever its spelling.
std::string NormalizeEmail(std::string_view email);
bool IsValidPassword(std::string_view password);
// A display name as it is stored and compared: the name in Unicode normalization form C, when
// that is well-formed UTF-8 of 1 to kDisplayName characters, not starting or ending with a
// space, with no control, format (invisible or bidirectional: U+200B, U+202E, ...), default
// ignorable, private-use, unassigned or line-breaking character and no space but U+0020.
// Nothing when the name breaks one of these.
std::optional<std::string> NormalizeDisplayName(std::string_view name);
// Whether NormalizeDisplayName takes the name.
bool IsValidDisplayName(std::string_view name);
bool IsValidUsername(std::string_view name);
// Printable ASCII without spaces, 1 to kDeviceId bytes.
bool IsValidDeviceId(std::string_view id);
// Letters, digits, "_", "-" and ".", 1 to kName bytes.
bool IsValidName(std::string_view name);
// Letters, digits, "-" and "_", 1 to kSessionId bytes (match ids, session UUIDs).
bool IsValidSessionId(std::string_view id);
// An account id as NewId makes them.
bool IsValidAccountId(std::string_view id);

}  // namespace chess::backend
