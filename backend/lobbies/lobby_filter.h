#pragma once
// The lobby search filter. Its grammar (also in backend/API.md):
//
//   filter     = comparison { "and" comparison }
//   comparison = key "eq" text
//   key        = "string_key1" | "string_key2"
//   text       = "'" { any character but "'" | "''" } "'"
//
// Words are separated by spaces; "and", "eq" and the keys are lower case. Inside a text, a
// quote is written twice ('O''Neil' is O'Neil). Nothing else is accepted: the parsed
// conditions reach the store as bound values, never as filter text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/store/multiplayer_records.h"
#include "platform/text/filter_text.h"  // QuoteFilterText writes what the filter reads

namespace chess::backend {

constexpr size_t kLobbyFilterMax = 1024;  // bytes of filter text
constexpr size_t kLobbyConditionsMax = 8;

// The conditions, or nothing (with the reason in `error`) when the text is not a filter.
std::optional<std::vector<LobbyCondition>> ParseLobbyFilter(std::string_view text,
                                                            std::string& error);

}  // namespace chess::backend
