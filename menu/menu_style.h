#pragma once
// The menu's look and timing, shared by the shell and every tab of the menu: the palette, the
// durations of slides, fades and panels, and the sounds of its controls. These are the screen
// settings of the menu; one place holds them so that every menu screen matches.

#include "platform/ui/geometry.h"

namespace chess::menu_style {

// The palette.
inline constexpr ui::Color warningColor = ui::Color::Hex(0xc0462f);
inline constexpr ui::Color goodColor = ui::Color::Hex(0x2f9e5a);
inline constexpr ui::Color buttonColor = ui::Color::Hex(0x3d6ea8);
inline constexpr ui::Color mainIconColor = ui::Color::Hex(0x8a8f99);
inline constexpr ui::Color mainBackgroundColor = ui::Color::Hex(0xf3ede2);
inline constexpr ui::Color goldColor = ui::Color::Hex(0xd4a82a);
// Blocks on the background, text on them, and the bar of tab controls.
inline constexpr ui::Color blockColor = ui::Color::Hex(0xe4dccd);
inline constexpr ui::Color textColor = ui::Color::Hex(0x2d2a26);
inline constexpr ui::Color barColor = ui::Color::Hex(0x2b3442);
inline constexpr ui::Color loadingColor = ui::Color::Hex(0x1d232d);

// Durations, in seconds.
inline constexpr double mainAnimationSpeed = 0.35;
inline constexpr double smoothShowSpeed = 0.4;
inline constexpr double extraAreaWithBackgroundBlockSpeed = 0.35;
inline constexpr double extraAreaWithBackgroundAlphaSpeed = 0.3;
inline constexpr float extraAreaWithBackgroundAlphaTarget = 0.75f;

// Sounds (clips of assets/sounds).
inline constexpr const char* tabChangeSound = "tab_change";
inline constexpr const char* extraTabChangeSound = "panel_slide";
inline constexpr const char* mainButtonsSound = "button";

}  // namespace chess::menu_style
