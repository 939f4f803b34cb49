#pragma once
// The account name rule: an account's user name (and a new e-mail account's display name) is
// its e-mail address without every "." and every "@", cut to its first 16 characters.

#include <string>
#include <string_view>

namespace chess {

inline constexpr size_t kAccountNameLength = 16;
// A new account's display name until the player takes one: this prefix and its entity id.
inline constexpr std::string_view kDefaultDisplayNamePrefix = "Player";

// Characters are whole UTF-8 sequences, so a cut never splits one; a malformed byte counts
// as one character.
std::string AccountNameFromEmail(std::string_view email);

}  // namespace chess
