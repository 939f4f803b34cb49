#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/chess-app/device_backend_link.h"
#include "app/chess-app/gallery.h"
#include "data/assets_path.h"
#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "match_screen/game_play_scene.h"
#include "menu/app_events.h"
#include "menu/menu_scene.h"
#include "menu/sheet_settings.h"
#include "platform/audio/sound_player.h"
#include "platform/audio/vibration.h"
#include "platform/backend/defaults.h"
#include "platform/device/device_id.h"
#include "platform/device/open_link.h"
#include "platform/device/reachability.h"
#include "platform/l10n/locales.h"
#include "platform/l10n/string_tables.h"
#include "platform/log/log.h"
#include "platform/prefs/config_directory.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/app.h"
#include "platform/web/curl_http_transport.h"
#include "platform/web/web_getter.h"

namespace {

constexpr const char* kUsage =
    "usage: chess-app [--backend URL] [--headless] [--screenshot PATH] [--script PATH]\n"
    "                 [--gallery] [--scene GamePlay ...] [--help]\n"
    "The game: sign-in and the menu, then the match, in a portrait window.\n"
    "  --backend URL      the chess-backend to sign in to (default http://127.0.0.1:7480);\n"
    "                     it also serves the balance tables. Also CHESS_APP_BACKEND_URL, and\n"
    "                     CHESS_APP_TITLE_ID for the title id, CHESS_APP_STORE_LINK for the\n"
    "                     store page; the balance tables' host and sheet ids below\n"
    "  --gallery          open the gallery screen (pieces, languages, controls)\n"
    "  --headless         batch mode: no window, scenes and routines run all the same\n"
    "  --screenshot PATH  save the window as PNG once the first scene has settled\n"
    "  --script PATH      run an automation script (taps, typing, waits, screenshots, quit)\n"
    "  --scene GamePlay   open the match scene directly, without sign-in (development)\n"
    "  --mode MODE        its mode: LocalvsAI (default), LocalHost or GlobalClient\n"
    "  --connect HOST:PORT  the match server of GlobalClient\n"
    "  --tutorial-stage N   play tutorial board N (0 to 3) instead of a match; with\n"
    "                     --backend its events and stage saves go to that backend by the\n"
    "                     device id (without it they are only logged)\n";

struct Flags {
    bool gallery = false;
    std::string scene;
    chess::MultiplayerMode mode = chess::MultiplayerMode::LocalvsAI;
    std::string host;
    uint16_t port = 0;
    std::optional<chess::TutorialStage> tutorialStage;
    std::string backendUrl;  // empty: the default one (the match scene alone: none)
    chess::ui::AppOptions app;
};

bool IsHttpUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// nullopt on a wrong command line (the usage goes to standard error).
std::optional<Flags> ParseFlags(int argc, char** argv) {
    Flags flags;
    if (const char* url = std::getenv("CHESS_APP_BACKEND_URL"))
        flags.backendUrl = url;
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
        } else if (arg == "--scene" && hasValue) {
            flags.scene = argv[++i];
            if (flags.scene != chess::kGamePlayScene && flags.scene != chess::kMenuScene) {
                std::fprintf(stderr, "chess-app: the scenes are Menu and GamePlay\n");
                return std::nullopt;
            }
        } else if (arg == "--mode" && hasValue) {
            auto mode = chess::FromName<chess::MultiplayerMode>(argv[++i]);
            if (!mode) {
                std::fprintf(stderr, "chess-app: unknown mode %s\n", argv[i]);
                return std::nullopt;
            }
            flags.mode = *mode;
        } else if (arg == "--connect" && hasValue) {
            const std::string_view target = argv[++i];
            const size_t colon = target.rfind(':');
            const int port = colon == std::string_view::npos
                                 ? 0
                                 : std::atoi(std::string(target.substr(colon + 1)).c_str());
            if (port <= 0 || port > 65535) {
                std::fprintf(stderr, "chess-app: --connect needs HOST:PORT\n");
                return std::nullopt;
            }
            flags.host = std::string(target.substr(0, colon));
            flags.port = static_cast<uint16_t>(port);
        } else if (arg == "--tutorial-stage" && hasValue) {
            const int stage = std::atoi(argv[++i]);
            if (stage < 0 || stage > 3) {
                std::fprintf(stderr, "chess-app: --tutorial-stage is 0 to 3\n");
                return std::nullopt;
            }
            flags.tutorialStage = static_cast<chess::TutorialStage>(stage);
        } else if (arg == "--backend" && hasValue) {
            flags.backendUrl = argv[++i];
        } else {
            std::fprintf(stderr, "chess-app: unknown or incomplete argument %s\n", argv[i]);
            return std::nullopt;
        }
    }
    if (!flags.backendUrl.empty() && !IsHttpUrl(flags.backendUrl)) {
        std::fprintf(stderr, "chess-app: the backend is an http:// or https:// address\n");
        return std::nullopt;
    }
    return flags;
}

// The host and port of an http(s) address, for the reachability readings.
std::pair<std::string, uint16_t> HostAndPort(std::string_view url) {
    const bool https = url.starts_with("https://");
    url.remove_prefix(https ? 8 : 7);
    url = url.substr(0, url.find('/'));
    const size_t colon = url.rfind(':');
    if (colon == std::string_view::npos)
        return {std::string(url), static_cast<uint16_t>(https ? 443 : 80)};
    const int port = std::atoi(std::string(url.substr(colon + 1)).c_str());
    return {std::string(url.substr(0, colon)),
            static_cast<uint16_t>(port > 0 && port <= 65535 ? port : 80)};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        std::fputs(kSheetSettingsHelp, stdout);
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

    // The game backend: one client for the whole run, so a return from a match finds the
    // player still signed in.
    const bool matchAlone = flags->scene == kGamePlayScene;
    const bool backendGiven = !flags->backendUrl.empty();
    BackendClientSettings settings;
    settings.url = backendGiven ? flags->backendUrl : std::string(backend_defaults::kUrl);
    if (const char* titleId = std::getenv("CHESS_APP_TITLE_ID"))
        settings.titleId = titleId;
    BackendClient client(app.GetScheduler(), settings, MakeCurlHttpTransport());
    const std::string deviceId = LoadOrCreateDeviceId(ConfigDirectory());
    DeviceBackendLink backend(app.GetScheduler(), client, deviceId, data.userData);
    if (matchAlone && backendGiven)
        backend.SignIn();

    GalleryContext gallery{data, *strings, sound, app.GetTweens()};
    app.GetScenes().Register(kGalleryScene,
                             [&gallery](ui::Scene& scene) { BuildGallery(scene, gallery); });

    // The match scene; opened directly with --scene GamePlay.
    Vibration vibration;
    if (matchAlone) {
        // No sign-in before the match: it is played as a new player.
        data.mainData.tutorialStage = flags->tutorialStage.value_or(TutorialStage::TutorialPassed);
        data.progressData = data.newPlayerProgressData;
        data.piecesInStock = data.newPlayerStock;
        data.piecesInSquad = data.newPlayerSquad;
        data.userData.rate = data.startRate;
        if (data.userData.displayName.empty())
            data.userData.displayName = "Player";
    }
    data.gamePlayParameters.multiplayerMode = flags->mode;
    data.gamePlayParameters.address = flags->host;
    data.gamePlayParameters.port = flags->port;
    GamePlayContext gamePlay{data,     app.GetUi(), app.GetTweens(), app.GetScenes(), app.Focus(),
                             *strings, prefs,       sound,           vibration};
    gamePlay.backend = !matchAlone || backendGiven ? &backend : nullptr;
    const DeviceNetwork deviceNetwork;
    gamePlay.network = &deviceNetwork;
    RegisterGamePlayScene(gamePlay);

    // The menu scene: the balance tables, the sign-in, the cloud save and the menu.
    AppEvents events;
    WebGetter web(app.GetScheduler());
    LinkOpener linkOpener;
    const auto [host, port] = HostAndPort(settings.url);
    Reachability reachability(app.GetScheduler(), host, port);
    reachability.Check();
    SheetLoaderSettings sheets = SheetSettingsFromEnvironment(settings.url, std::getenv);
    if (const char* store = std::getenv("CHESS_APP_STORE_LINK"))
        sheets.storeLink = store;
    MenuContext menu{data,
                     events,
                     app.GetUi(),
                     app.GetTweens(),
                     app.GetScenes(),
                     app.GetScheduler(),
                     app.Focus(),
                     prefs,
                     sound,
                     client,
                     web,
                     linkOpener,
                     reachability,
                     deviceId,
                     sheets};
    RegisterMenuScene(menu);

    const char* first = flags->gallery ? kGalleryScene : matchAlone ? kGamePlayScene : kMenuScene;
    return app.Run(first);
}
