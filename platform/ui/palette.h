#pragma once
// The colours the game's screens share, named once: a colour that means the same on two screens
// (the ink of texts and frames, the accent of buttons and fills, the gold of the match screen's
// badges) is written here and nowhere else.

#include "platform/ui/geometry.h"

namespace chess::ui::palette {

inline constexpr Color kInk = Color::Hex(0x2d2a26);
inline constexpr Color kAccent = Color::Hex(0x3d6ea8);
inline constexpr Color kGold = Color::Hex(0xc9a23a);

}  // namespace chess::ui::palette
