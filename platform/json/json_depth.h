#pragma once
// A check made before parsing JSON from outside. Writing or destroying a parsed value recurses
// once per level, so a text of a few hundred thousand brackets would otherwise exhaust a stack.

#include <string_view>

namespace chess {

// True when no array or object of the JSON text nests deeper than maxDepth (strings, with
// their escapes, are skipped). Malformed text passes; the parser refuses it.
bool NestedWithin(std::string_view text, int maxDepth);

}  // namespace chess
