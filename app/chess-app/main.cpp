/*
 * Reads the flags, builds the services that live for the whole run, registers the gallery, match
 * and menu scenes, and runs the app from one of them. The services are locals of main that point
 * to one another, so they are declared after what they refer to and destroyed in the reverse
 * order. The flags choose the first scene and, when the match is opened alone, decide whether it
 * gets a backend and prepare a new player's data. When the app has ended, requests that are still
 * out get a short time to finish.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "platform/options/option_table.h"
#include "platform/prefs/config_directory.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/app.h"
#include "platform/web/curl_http_transport.h"
#include "platform/web/web_getter.h"
#include "profile/profile_manager.h"

namespace {

const chess::options::Program kProgram{
    "chess-app",
    "[--backend URL] [--headless] [--screenshot PATH] [--script PATH]\n"
    "                 [--gallery] [--scene GamePlay ...] [--help]",
    "The game: sign-in and the menu, then the match, in a portrait window.\n"
    "The backend serves the balance tables too. CHESS_APP_TITLE_ID sets the title id,\n"
    "CHESS_APP_STORE_LINK the store page, CHESS_APP_COMMUNITY_LINK the community chat; the\n"
    "balance tables' host and sheet ids are below.\n"};

// The options built by FlagsTable write into this object through references, so it has to stay in
// place and outlive the table.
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

// Only the prefix is tested, and in lower case. HostAndPort relies on it, since it cuts off 7 or 8
// characters without looking at them again.
bool IsHttpUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// A path that is given stays given, even when it is empty.
chess::options::Option PathOption(const char* name, const char* help,
                                  std::optional<std::filesystem::path>& field) {
    return chess::options::Custom(name, "PATH", help, [&field](const std::string& value) {
        field = value;
        return true;
    });
}

chess::options::OptionTable FlagsTable(Flags& flags) {
    using namespace chess;
    options::OptionTable table;
    options::Option backend =
        options::Text("backend", "URL", "the chess-backend to sign in to (http:// or https://)",
                      flags.backendUrl);
    // The address can also come from this variable. Without either source backendUrl stays empty,
    // which is how main tells a chosen backend from the default one.
    backend.environment = "CHESS_APP_BACKEND_URL";
    backend.shown = backend_defaults::kUrl;
    table.Add(std::move(backend));
    table.Add({
        options::Switch("gallery", "open the gallery screen (pieces, languages, controls)",
                        flags.gallery),
        options::Switch("headless", "batch mode: no window, scenes and routines run all the same",
                        flags.app.headless),
        PathOption("screenshot", "save the window as PNG once the first scene has settled",
                   flags.app.screenshot),
        PathOption("script", "run an automation script (taps, typing, waits, screenshots, quit)",
                   flags.app.script),
        options::Choice("scene", "open the match scene directly, without sign-in (development)",
                        {kMenuScene, kGamePlayScene},
                        [&flags](size_t i) { flags.scene = i == 0 ? kMenuScene : kGamePlayScene; }),
        options::Custom(
            "mode", "MODE", "its mode: LocalvsAI, LocalHost or GlobalClient",
            [&flags](const std::string& value) {
                // The mode changes only when the name is known; otherwise the handler returns
                // false to refuse the value.
                const auto mode = FromName<MultiplayerMode>(value);
                if (mode)
                    flags.mode = *mode;
                return mode.has_value();
            },
            "LocalvsAI"),
        options::Custom("connect", "HOST:PORT", "the match server of GlobalClient",
                        [&flags](const std::string& value) {
                            // The last colon separates the port, so a host may contain colons
                            // itself. "arena:7777" gives the host "arena" and the port 7777, while
                            // "arena" alone is refused.
                            const size_t colon = value.rfind(':');
                            const auto port =
                                colon == std::string::npos
                                    ? std::nullopt
                                    : options::ParseNumber(value.substr(colon + 1), 1, 65535);
                            if (!port)
                                return false;
                            flags.host = value.substr(0, colon);
                            // ParseNumber was given the limits 1 and 65535, so the cast to 16 bits
                            // loses nothing.
                            flags.port = static_cast<uint16_t>(*port);
                            return true;
                        }),
        options::Custom("tutorial-stage", "N",
                        "play tutorial board N (0 to 3) instead of a match; with --backend its "
                        "events and stage saves go to that backend by the device id (without it "
                        "they are only logged)",
                        [&flags](const std::string& value) {
                            // The range is checked before the cast, so the number is one of the
                            // four boards. When the option isn't given, tutorialStage stays empty
                            // and main takes TutorialPassed.
                            const auto stage = options::ParseNumber(value, 0, 3);
                            if (stage)
                                flags.tutorialStage = static_cast<TutorialStage>(*stage);
                            return stage.has_value();
                        }),
    });
    return table;
}

// The host and port of an http(s) address, for the reachability readings.
std::pair<std::string, uint16_t> HostAndPort(std::string_view url) {
    const bool https = url.starts_with("https://");
    url.remove_prefix(https ? 8 : 7);
    url = url.substr(0, url.find('/'));
    const size_t colon = url.rfind(':');
    if (colon == std::string_view::npos)
        return {std::string(url), static_cast<uint16_t>(https ? 443 : 80)};
    // atoi gives 0 for text that doesn't start with a number. Anything outside 1 to 65535 becomes
    // 80, so 70000 doesn't wrap around in the cast.
    const int port = std::atoi(std::string(url.substr(colon + 1)).c_str());
    return {std::string(url.substr(0, colon)),
            static_cast<uint16_t>(port > 0 && port <= 65535 ? port : 80)};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    Flags flags;
    const options::OptionTable table = FlagsTable(flags);
    // The environment is read before the command line is applied, so an option given on the
    // command line has the last word. The help is answered before any error is looked at, so a bad
    // variable doesn't hide it.
    std::string error = table.ReadEnvironment(options::ProcessEnvironment());
    const options::ArgumentsRead read = table.Read({argv + 1, argv + argc});
    if (read.help)
        return options::PrintHelp(kProgram, table.Help(), kSheetSettingsHelp);
    // The first error found is the one reported: the environment's, then one from reading the
    // arguments, then one from applying them. After an error in the environment the arguments
    // aren't applied at all.
    if (error.empty())
        error = read.error.empty() ? table.Apply(read.given) : read.error;
    if (error.empty() && !flags.backendUrl.empty() && !IsHttpUrl(flags.backendUrl))
        error = "the backend is an http:// or https:// address";
    if (!error.empty())
        return options::Refuse(kProgram, error);

    // Shared for the whole run, across scenes.
    GameData data;
    LoadGameDataOrExit(data);
    std::optional<StringTables> strings = StringTables::Load(AssetsDirectory() / "strings");
    // Missing string tables end the program with 2, a failed app start below with 1, so a calling
    // script can tell the two apart.
    if (!strings)
        return 2;
    Preferences prefs(ConfigDirectory() / kPreferencesFileName);
    // When the stored choice names no known language, "default" being used if nothing is stored,
    // SelectLocale isn't called and the tables keep the language they were loaded with.
    if (auto position = LocalePosition(prefs.GetString("language", "default")))
        strings->SelectLocale(*position);

    SoundPlayer sound(AssetsDirectory() / "sounds");
    sound.SetVolume(data.mainData.soundVolume);

    flags.app.assets = AssetsDirectory();
    flags.app.title = "Chess";
    ui::App app(flags.app);
    if (!app.Start())
        return 1;
    // The interface gets a pointer to the object inside the optional, so strings must not be reset
    // or replaced while the app exists.
    app.GetUi().SetStrings(&*strings);
    // Idle means idle: no mixing thread while nothing sounds.
    sound.CloseDeviceWhenQuiet(app.GetScheduler());

    // The game backend: one client for the whole run, so a return from a match finds the
    // player still signed in.
    const bool matchAlone = flags.scene == kGamePlayScene;
    const bool backendGiven = !flags.backendUrl.empty();
    BackendClientSettings settings;
    settings.url = backendGiven ? flags.backendUrl : std::string(backend_defaults::kUrl);
    if (const char* titleId = std::getenv("CHESS_APP_TITLE_ID"))
        settings.titleId = titleId;
    BackendClient client(app.GetScheduler(), settings, MakeCurlHttpTransport());
    const std::string deviceId = LoadOrCreateDeviceId(ConfigDirectory());
    DeviceBackendLink backend(app.GetScheduler(), client, deviceId, data.userData);
    // In the other case the menu signs in through the same client. The link then never leaves its
    // idle state and asks the client whether a player is signed in.
    if (matchAlone && backendGiven)
        backend.SignIn();

    GalleryContext gallery{data, *strings, sound, app.GetTweens()};
    app.GetScenes().Register(kGalleryScene,
                             [&gallery](ui::Scene& scene) { BuildGallery(scene, gallery); });

    // The match scene; opened directly with --scene GamePlay.
    Vibration vibration;
    if (matchAlone) {
        // No sign-in before the match: it is played as a new player.
        data.mainData.tutorialStage = flags.tutorialStage.value_or(TutorialStage::TutorialPassed);
        // Progress, stock, squad and rating are taken from the new player's templates in the
        // loaded data. A display name is filled in only when there is none.
        data.progressData = data.newPlayerProgressData;
        data.piecesInStock = data.newPlayerStock;
        data.piecesInSquad = data.newPlayerSquad;
        data.userData.rate = data.startRate;
        if (data.userData.displayName.empty())
            data.userData.displayName = "Player";
    }
    data.gamePlayParameters.multiplayerMode = flags.mode;
    data.gamePlayParameters.address = flags.host;
    data.gamePlayParameters.port = flags.port;
    GamePlayContext gamePlay{data,     app.GetUi(), app.GetTweens(), app.GetScenes(), app.Focus(),
                             *strings, prefs,       sound,           vibration};
    // The condition groups as (!matchAlone || backendGiven). The pointer is null only for a match
    // opened alone without a backend address, the case in which tutorial events are just logged.
    gamePlay.backend = !matchAlone || backendGiven ? &backend : nullptr;
    const DeviceNetwork deviceNetwork;
    gamePlay.network = &deviceNetwork;
    RegisterGamePlayScene(gamePlay);

    // The menu scene: the balance tables, the sign-in, the cloud save and the menu.
    AppEvents events;
    WebGetter web(app.GetScheduler());
    LinkOpener linkOpener;
    // Taken from settings.url and not from the flag, so the default backend's host is watched when
    // none was given.
    const auto [host, port] = HostAndPort(settings.url);
    Reachability reachability(app.GetScheduler(), host, port);
    reachability.Check();
    SheetLoaderSettings sheets = SheetSettingsFromEnvironment(settings.url, std::getenv);
    // An unset variable gives null and leaves the store link that the sheet settings already hold;
    // the community link below works the same way.
    if (const char* store = std::getenv("CHESS_APP_STORE_LINK"))
        sheets.storeLink = store;
    // The values are matched by position, so their order must follow that of MenuContext; a new
    // member there needs its value at the same place here.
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
                     sheets,
                     {},
                     MatchMakingSettings{}};
    ProfileSettings profile;
    if (const char* community = std::getenv("CHESS_APP_COMMUNITY_LINK"))
        profile.communityLink = community;
    profile.openLink = [&linkOpener](const std::string& link) { linkOpener.Open(link); };
    profile.setSoundVolume = [&sound](float volume) { sound.SetVolume(volume); };
    // profile is captured by copy, so everything in it has to be set before this line. app and
    // strings are captured by reference and live until main returns.
    menu.profileTab = [&app, &strings, profile](ProfileTabParts& parts) {
        return MakeProfileTab(app.GetUi(), parts, *strings, profile);
    };
    RegisterMenuScene(menu);

    // The gallery wins when both flags are given, although the match data above has been prepared
    // by then.
    const char* first = flags.gallery ? kGalleryScene : matchAlone ? kGamePlayScene : kMenuScene;
    const int exitCode = app.Run(first);
    // A match left by closing the app is a lost one; its record, sent as the match scene
    // closed, still goes out unless the backend takes too long.
    if (!client.FinishRequests(std::chrono::seconds(3)))
        log::Debug("Requests to the backend were still out at the end");
    // The result is that of the app's run; requests left unfinished are logged but don't change
    // it.
    return exitCode;
}
