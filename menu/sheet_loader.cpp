/*
 * Downloads the game's balance and settings tables as CSV and converts them into the shared game
 * data. Start requests the first parameters table and five data tables at once; the last table is
 * requested when the startMenu event is raised. Each goes through LoadTable, which fetches the
 * text, parses it and hands it to one Convert method. Those methods write into data_ and pass
 * other results on through the screen and matchmaking hooks. Two completed tables also let the
 * game proceed: one raises startDataChecked, the other enables the play button.
 */
#include "menu/sheet_loader.h"

#include "data/balance_converters.h"
#include "platform/log/log.h"

namespace chess {

namespace {

// Lets an optional hook be called without a test at each place: an empty one is skipped.
template <typename Hook, typename... Args>
void Call(const Hook& hook, Args&&... args) {
    if (hook)
        hook(std::forward<Args>(args)...);
}

// A converter that stopped says where, so the tables' authors can find the row.
bool Completed(const std::string& converterName, const ConversionOutcome& outcome) {
    // Only a stopped conversion is logged here; LoadTable logs the completed ones when it gets
    // true back.
    if (!outcome.completed)
        log::Debug(converterName + " stopped at " + outcome.failure);
    return outcome.completed;
}

}  // namespace

SheetLoader::SheetLoader(Scheduler& scheduler, WebGetter& web, GameData& data, AppEvents& events,
                         const LinkOpener& links, SheetLoaderSettings settings,
                         SheetLoaderScreen screen, SheetLoaderMatchmaking matchmaking)
    : scheduler_(scheduler),
      web_(web),
      data_(data),
      events_(events),
      links_(links),
      settings_(std::move(settings)),
      screen_(std::move(screen)),
      matchmaking_(std::move(matchmaking)) {}

// Trailing slashes are cut, so a host given with or without them yields the same address. The
// empty() test must come first, because back() on an empty string is undefined.
std::string SheetLoader::TableUrl(const std::string& sheetId) const {
    std::string host = settings_.host;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + "/spreadsheets/d/" + sheetId + "/export?format=csv";
}

// The subscription is kept in startMenu_; its handler requests the table that fills
// data_.userData.
void SheetLoader::Start() {
    LoadDataBeforeBackendLoader();
    LoadData();
    startMenu_ = events_.startMenu.Subscribe([this] { LoadDataAfterBackendLoader(); });
}

// The sound answers the tap even when there is no link to open.
void SheetLoader::GoToStore() {
    Call(screen_.playButtonSound);
    if (settings_.storeLink.empty()) {
        log::Debug("No store link is set");
        return;
    }
    links_.Open(settings_.storeLink);
}

// The loader may be destroyed while a table is on its way, so alive_ is checked twice: before the
// request goes out and again when the answer arrives. The second check matters although that
// lambda does not capture `this`, because the `convert` passed in does. The strings are captured
// by value, as the references may be gone by then.
void SheetLoader::LoadTable(const std::string& sheetId, const std::string& handler,
                            const std::string& converterName, Converter convert) {
    std::weak_ptr<bool> alive = alive_;
    // Each table is its own request: their answers are applied in the order they arrive.
    scheduler_.After(0, [this, alive, sheetId, handler, converterName, convert] {
        if (!alive.lock())
            return;
        web_.Get(TableUrl(sheetId), [alive, handler, converterName, convert](const WebAnswer& a) {
            if (!alive.lock())
                return;
            if (a.result != WebResult::Success)
                log::Debug(handler + " Error " + a.error);
            // An error answer is converted too: whatever can be read from it takes effect.
            if (convert(GetTable(a.text)))
                log::Debug(converterName + " complete");
        });
    });
}

void SheetLoader::LoadDataBeforeBackendLoader() {
    LoadTable(settings_.parametersBeforeBackendLoaderSheetID, "LoadDataBeforeBackendLoader",
              "ConvertTableToParametersBeforeBackendLoader",
              [this](const Table& t) { return ConvertBefore(t); });
}

void SheetLoader::LoadData() {
    struct Entry {
        const std::string& sheetId;
        const char* converterName;
        bool (SheetLoader::*convert)(const Table&);
    };
    // The order of this list is not the order in which the tables take effect, so no converter may
    // count on another having run. The pieces and the other parameters tables are both applied
    // with allPieceTypeParameters.
    const Entry entries[] = {
        {settings_.AINamesSheetID, "ConvertTableToAINames", &SheetLoader::ConvertAINames},
        {settings_.piecesBalanceSheetID, "ConvertTableToPiecesBalance",
         &SheetLoader::ConvertPieces},
        {settings_.rarenessBalanceSheetID, "ConvertTableToRarenessBalance",
         &SheetLoader::ConvertRareness},
        {settings_.otherParametersSheetID, "ConvertTableToOtherParameters",
         &SheetLoader::ConvertOtherParameters},
        {settings_.affiliateCodesSheetID, "ConvertTableToAffiliateCodes",
         &SheetLoader::ConvertAffiliateCodes},
    };
    // The method pointer is copied into the lambda because `entries` is gone by the time the
    // answer arrives.
    for (const Entry& e : entries)
        LoadTable(e.sheetId, std::string("LoadData ") + e.converterName, e.converterName,
                  [this, convert = e.convert](const Table& t) { return (this->*convert)(t); });
}

void SheetLoader::LoadDataAfterBackendLoader() {
    LoadTable(settings_.parametersAfterBackendLoaderSheetID, "LoadDataAfterBackendLoader",
              "ConvertTableToParametersAfterBackendLoader",
              [this](const Table& t) { return ConvertAfter(t); });
}

bool SheetLoader::ConvertBefore(const Table& table) {
    const auto result = ConvertTableToParametersBeforeBackendLoader(
        table, settings_.appVersion, data_.startRate, data_.newPlayerProgressData);
    // Notices are passed on before the outcome is checked, so one that was read still shows when
    // the conversion stopped at a later row.
    if (result.showMaintenanceNotice)
        Call(screen_.showTechnicalMaintenance, *result.showMaintenanceNotice);
    if (result.showUpdateNotice)
        Call(screen_.showUpdateApp, *result.showUpdateNotice);
    // A table that stopped returns here, before startDataChecked is raised.
    if (!Completed("ConvertTableToParametersBeforeBackendLoader", result))
        return false;
    // The notices only cover the screen: the sign-in starts in every case.
    events_.startDataChecked.Raise();
    return true;
}

// This outcome holds nothing for the hooks, so it goes straight to Completed, as with the pieces,
// rareness and affiliate tables.
bool SheetLoader::ConvertAINames(const Table& table) {
    return Completed("ConvertTableToAINames", ConvertTableToAINames(table, data_.aiNames));
}

bool SheetLoader::ConvertPieces(const Table& table) {
    return Completed("ConvertTableToPiecesBalance",
                     ConvertTableToPiecesBalance(table, data_.allPieceTypeParameters));
}

bool SheetLoader::ConvertRareness(const Table& table) {
    return Completed("ConvertTableToRarenessBalance",
                     ConvertTableToRarenessBalance(table, data_.allRarenessTypeParameters));
}

bool SheetLoader::ConvertOtherParameters(const Table& table) {
    const auto result = ConvertTableToOtherParameters(table, data_.allPieceTypeParameters,
                                                      data_.gamePlayParameters);
    // The mode and the build ID reach the matchmaking first, so both are set by the time the play
    // button is enabled below.
    if (result.multiplayerMode)
        Call(matchmaking_.setMultiplayerMode, *result.multiplayerMode);
    if (result.buildID)
        Call(matchmaking_.setBuildID, *result.buildID);
    // A stopped conversion leaves the play button as it was; values already handed to the
    // matchmaking stay handed over.
    if (!Completed("ConvertTableToOtherParameters", result))
        return false;
    Call(screen_.enablePlayButton);
    return true;
}

bool SheetLoader::ConvertAffiliateCodes(const Table& table) {
    return Completed("ConvertTableToAffiliateCodes",
                     ConvertTableToAffiliateCodes(table, data_.affiliateCodes));
}

// Every value the table gave is passed on even if the conversion stopped; the outcome only decides
// the return value and the log.
bool SheetLoader::ConvertAfter(const Table& table) {
    const auto result = ConvertTableToParametersAfterBackendLoader(table, data_.userData);
    if (result.battlePassDate)
        Call(matchmaking_.checkBattlePassForRefresh, *result.battlePassDate);
    if (result.shopBattlePassDateText)
        Call(screen_.setShopBattlePassDate, *result.shopBattlePassDateText);
    // Uses the same hook as the build ID in ConvertOtherParameters, and only when the table gave a
    // tester's ID.
    if (result.testerBuildID)
        Call(matchmaking_.setBuildID, *result.testerBuildID);
    return Completed("ConvertTableToParametersAfterBackendLoader", result);
}

}  // namespace chess
