#pragma once
// What the contents of every main tab are built of: a column from the top of the tab area at
// the contents' width, left-aligned lines of text in the menu's text colour, and the tab's
// title.

#include "platform/ui/node.h"

namespace chess {

inline constexpr float kTabContentWidth = 516;
inline constexpr float kTabLineHeight = 34;
inline constexpr float kTabTitleHeight = 56;

// A vertical layout named "Column" over the tab area's height, centred, with margins.
ui::Node& AddTabColumn(ui::Node& area);
// A label of the contents' width; `key` is a string key.
ui::Node& AddTabLine(ui::Node& parent, const char* name, const char* key,
                     float height = kTabLineHeight, float fontSize = 22);
// The tab's bold title, named "Title".
ui::Node& AddTabTitle(ui::Node& parent, const char* key);

}  // namespace chess
