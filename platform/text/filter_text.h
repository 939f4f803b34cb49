#pragma once
// A text value of the backend's lobby filter: quoted, with every quote inside doubled, so a
// value (a display name with a quote, say) is only ever compared, never read as filter words.
// The backend parses it back; the game's client writes it.

#include <string>
#include <string_view>

namespace chess {

std::string QuoteFilterText(std::string_view value);

}  // namespace chess
