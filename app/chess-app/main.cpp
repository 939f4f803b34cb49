#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/chess-app/gallery.h"
#include "data/assets_path.h"
#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "platform/audio/sound_player.h"
#include "platform/l10n/locales.h"
#include "platform/l10n/string_tables.h"
#include "platform/log/log.h"
#include "platform/prefs/config_directory.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/app.h"

namespace {

constexpr const char* kUsage =
    "usage: chess-app [--gallery] [--headless] [--screenshot PATH] [--script PATH] [--help]\n"
    "The game: the menu and the match in a portrait window.\n"
    "  --gallery          open the gallery screen (pieces, languages, controls)\n"
    "  --headless         batch mode: no window, scenes and routines run all the same\n"
    "  --screenshot PATH  save the window as PNG once the first scene has settled\n"
    "  --script PATH      run an automation script (taps, typing, waits, screenshots, quit)\n";

struct Flags {
    bool gallery = false;
    chess::ui::AppOptions app;
};

// nullopt on a wrong command line (the usage goes to standard error).
std::optional<Flags> ParseFlags(int argc, char** argv) {
    Flags flags;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--gallery") {
            flags.gallery = true;
        } else if (arg == "--headless") {
            flags.app.headless = true;
        } else if (arg == "--screenshot" && hasValue) {
            flags.app.screenshot = argv[++i];
        } else if (arg == "--script" && hasValue) {
            flags.app.script = argv[++i];
        } else {
            std::fprintf(stderr, "chess-app: unknown or incomplete argument %s\n", argv[i]);
            return std::nullopt;
        }
    }
    return flags;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::optional<Flags> flags = ParseFlags(argc, argv);
    if (!flags) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // Shared for the whole run, across scenes.
    GameData data;
    LoadGameDataOrExit(data);
    std::optional<StringTables> strings = StringTables::Load(AssetsDirectory() / "strings");
    if (!strings)
        return 2;
    Preferences prefs(ConfigDirectory() / kPreferencesFileName);
    if (auto position = LocalePosition(prefs.GetString("language", "default")))
        strings->SelectLocale(*position);
    SoundPlayer sound(AssetsDirectory() / "sounds");
    sound.SetVolume(data.mainData.soundVolume);

    flags->app.assets = AssetsDirectory();
    flags->app.title = "Chess";
    ui::App app(flags->app);
    if (!app.Start())
        return 1;
    app.GetUi().SetStrings(&*strings);

    GalleryContext gallery{data, *strings, sound, app.GetTweens()};
    app.GetScenes().Register(kGalleryScene,
                             [&gallery](ui::Scene& scene) { BuildGallery(scene, gallery); });

    // The menu and the match scenes register here as they arrive; until then the gallery is
    // the only screen there is.
    if (!flags->gallery)
        log::Debug("Only the gallery screen is built so far");
    return app.Run(kGalleryScene);
}
