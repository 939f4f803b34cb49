#pragma once
// The gallery: a screen that shows what the platform draws, for the real-window test and for a
// person checking the art: all 35 piece kinds in both side tints (each piece a background image
// with its frame image inside), the names of two pieces in the 13 languages, and one of each
// control (a button, a toggle, a slider and a text field) whose values a status line repeats.

#include "data/game_data.h"
#include "platform/audio/sound_player.h"
#include "platform/l10n/string_tables.h"
#include "platform/ui/scenes.h"
#include "platform/ui/tween.h"

namespace chess {

struct GalleryContext {
    const GameData& data;
    const StringTables& strings;
    SoundPlayer& sound;
    ui::Tweens& tweens;
};

// The scene's name.
inline constexpr const char* kGalleryScene = "Gallery";

void BuildGallery(ui::Scene& scene, GalleryContext& context);

}  // namespace chess
