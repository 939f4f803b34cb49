#pragma once
// SheetLoader: at every start of the "Menu" scene it fetches the seven balance tables from the
// spreadsheet export (GET HOST/spreadsheets/d/SHEET/export?format=csv) and applies each with
// its converter of data/ as its answer arrives: the before table first (it gates the sign-in
// through startDataChecked), then AI names, pieces, rareness, other parameters and referral
// codes; the after table is fetched each time startMenu is raised. Every fetch logs
// "<handler> Error <text>" on failure and still converts what came back; a table applied
// whole logs "<converter> complete".
//
// The scene binds its controls through SheetLoaderScreen and the matchmaking component its two
// fields through SheetLoaderMatchmaking (an unset hook is skipped). How the menu scene uses it:
//   SheetLoader sheets(scheduler, web, data, events, links, settings,
//                      {.showTechnicalMaintenance = [&](bool on) { maintenance->SetActive(on); },
//                       .showUpdateApp = [&](bool on) { update->SetActive(on); },
//                       .enablePlayButton = [&] { play->button->interactable = true; },
//                       .setShopBattlePassDate = [&](const std::string& t) { date->SetText(t); },
//                       .playButtonSound = [&] { sound.Play(kSoundButton); }},
//                      {.setMultiplayerMode = ..., .setBuildID = ...,
//                       .checkBattlePassForRefresh = ...});
//   updateButton->button->onClick = [&] { sheets.GoToStore(); };
//   sheets.Start();  // when the scene starts

#include <functional>
#include <string>
#include <vector>

#include "data/app_version.h"
#include "data/balance_table.h"
#include "data/enums.h"
#include "data/game_data.h"
#include "menu/app_events.h"
#include "platform/backend/defaults.h"
#include "platform/device/open_link.h"
#include "platform/schedule/scheduler.h"
#include "platform/web/web_getter.h"

namespace chess {

// Where the tables are and which build this is (settings of the app).
struct SheetLoaderSettings {
    std::string host = backend_defaults::kUrl;  // the export endpoint's scheme, host and port
    std::string AINamesSheetID = "ai_names";
    std::string piecesBalanceSheetID = "pieces";
    std::string rarenessBalanceSheetID = "rareness";
    std::string otherParametersSheetID = "other_parameters";
    std::string parametersBeforeBackendLoaderSheetID = "before_backend";
    std::string parametersAfterBackendLoaderSheetID = "after_backend";
    std::string affiliateCodesSheetID = "affiliate_codes";
    int appVersion = AppVersion();
    std::string storeLink;  // the application's store page; empty opens nothing
};

// The controls of the menu scene the tables decide.
struct SheetLoaderScreen {
    std::function<void(bool shown)> showTechnicalMaintenance;            // areaTechnicalMaintenance
    std::function<void(bool shown)> showUpdateApp;                       // areaUpdateApp
    std::function<void()> enablePlayButton;                              // playButton's button
    std::function<void(const std::string& text)> setShopBattlePassDate;  // shopBattlePassDate
    std::function<void()> playButtonSound;                               // GoToStore's click
};

// What the tables hand to the matchmaking component and the rewards track.
struct SheetLoaderMatchmaking {
    std::function<void(MultiplayerMode)> setMultiplayerMode;
    std::function<void(const std::string& buildID)> setBuildID;
    std::function<void(const std::string& date)> checkBattlePassForRefresh;
};

class SheetLoader {
  public:
    SheetLoader(Scheduler& scheduler, WebGetter& web, GameData& data, AppEvents& events,
                const LinkOpener& links, SheetLoaderSettings settings, SheetLoaderScreen screen,
                SheetLoaderMatchmaking matchmaking);
    SheetLoader(const SheetLoader&) = delete;
    SheetLoader& operator=(const SheetLoader&) = delete;

    // The load order: the before table, then the other five, and the after table bound to
    // startMenu. Call once when the scene starts.
    void Start();

    // Plays the button sound and opens the store page (the update notice's control).
    void GoToStore();

    // The request address of one table.
    std::string TableUrl(const std::string& sheetId) const;

  private:
    using Converter = std::function<bool(const Table&)>;
    // One request: GET, log an error, convert whatever came back, log completion.
    void LoadTable(const std::string& sheetId, const std::string& handler,
                   const std::string& converterName, Converter convert);
    void LoadDataBeforeBackendLoader();
    void LoadData();
    void LoadDataAfterBackendLoader();

    bool ConvertBefore(const Table& table);
    bool ConvertAINames(const Table& table);
    bool ConvertPieces(const Table& table);
    bool ConvertRareness(const Table& table);
    bool ConvertOtherParameters(const Table& table);
    bool ConvertAffiliateCodes(const Table& table);
    bool ConvertAfter(const Table& table);

    Scheduler& scheduler_;
    WebGetter& web_;
    GameData& data_;
    AppEvents& events_;
    const LinkOpener& links_;
    SheetLoaderSettings settings_;
    SheetLoaderScreen screen_;
    SheetLoaderMatchmaking matchmaking_;
    net::Subscription startMenu_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace chess
