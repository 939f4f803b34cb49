/*
 * Builds one GameData in layers: the assets, then the default balance tables, then the served
 * tables. The first two are required, so a failure in either copies its message to `error` and
 * returns null. A served table is optional: when it is absent its step is skipped, and when its
 * conversion stops early the load still succeeds.
 */
#include "backend/games/game_rules.h"

#include "backend/api/balance_tables.h"
#include "data/assets_path.h"
#include "data/balance_converters.h"
#include "data/balance_table.h"
#include "data/default_balance.h"
#include "data/game_data_loader.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

// A served table as a table, or nothing when there is none.
std::optional<Table> ServedTable(const std::string& balanceDir, const std::string& sheetId) {
    const auto text = ReadBalanceTable(BalanceFolder(balanceDir), sheetId);
    if (!text)
        return std::nullopt;
    return GetTable(*text);
}

// Leaves a trace at debug level only; `error` gives the caller no sign that a served table was cut
// short.
void LogIncomplete(const std::string& sheetId, const ConversionOutcome& outcome) {
    if (!outcome.completed) {
        log::Debug("Served table " + sheetId + " stopped at row " +
                   std::to_string(outcome.stoppedAtRow) + ": " + outcome.failure);
    }
}

}  // namespace

std::unique_ptr<GameData> LoadGameRules(const std::string& balanceDir, std::string& error) {
    auto data = std::make_unique<GameData>();
    const auto assets = AssetsDirectory();
    if (auto failure = LoadGameData(assets, *data)) {
        error = *failure;
        return nullptr;
    }
    // Works on the object the assets just filled; moved below the served tables, it could
    // overwrite what they set.
    if (auto failure = ApplyDefaultBalanceTables(assets, *data)) {
        error = *failure;
        return nullptr;
    }
    // The served tables as the menu applies them: what a table applies before a bad row stays.
    if (const auto table = ServedTable(balanceDir, "before_backend")) {
        LogIncomplete("before_backend",
                      ConvertTableToParametersBeforeBackendLoader(*table, 0, data->startRate,
                                                                  data->newPlayerProgressData));
    }
    if (const auto table = ServedTable(balanceDir, "pieces"))
        LogIncomplete("pieces", ConvertTableToPiecesBalance(*table, data->allPieceTypeParameters));
    // This table and "pieces" both write into allPieceTypeParameters, so swapping the two steps
    // could change which value stays.
    if (const auto table = ServedTable(balanceDir, "other_parameters")) {
        LogIncomplete("other_parameters",
                      ConvertTableToOtherParameters(*table, data->allPieceTypeParameters,
                                                    data->gamePlayParameters));
    }
    return data;
}

}  // namespace chess::backend
