/*
 * Keeps the balance tables as CSV files in one folder and is the single place where a sheet id
 * becomes a file path. The ids are derived from kTableFiles, and reading, writing and checking
 * refuse an id outside that list before any file is touched. An upload is expected to pass
 * CheckUploadedTable first and WriteBalanceTable second, since the write itself does not look at
 * the text. The id list and the game content are built on first use and then shared for the life
 * of the process.
 */
#include "backend/api/balance_tables.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "data/assets_path.h"
#include "data/balance_check.h"
#include "data/default_balance.h"
#include "data/game_data_loader.h"
#include "platform/log/log.h"

namespace chess::backend {

namespace {

namespace fs = std::filesystem;

// Joins the id into the path unchecked, so callers pass only ids that IsBalanceSheetId accepts or
// that come from BalanceSheetIds.
fs::path TablePath(const std::string& dir, const std::string& sheetId) {
    return fs::path(dir) / (sheetId + ".csv");
}

// The tables' files under assets/, in the order the menu requests them.
constexpr const char* kTableFiles[] = {
    kBeforeBackendTableFile,   kAINamesTableFile,        kPiecesTableFile,      kRarenessTableFile,
    kOtherParametersTableFile, kAffiliateCodesTableFile, kAfterBackendTableFile};

// The game's content the converters fill (piece kinds, rareness classes), loaded once; null
// when the assets cannot be read.
const GameData* Content() {
    // A failed load is cached too: the static stays null, and CheckUploadedTable then refuses
    // every upload until the process starts again.
    static const std::unique_ptr<GameData> content = [] {
        auto data = std::make_unique<GameData>();
        if (auto error = LoadGameData(AssetsDirectory(), *data)) {
            log::Debug("Balance tables cannot be checked: " + *error);
            return std::unique_ptr<GameData>();
        }
        return data;
    }();
    return content.get();
}

}  // namespace

// The ids keep the order of kTableFiles, one for one. CheckUploadedTable relies on this when it
// uses an id's position as an index into kTableFiles.
const std::vector<std::string>& BalanceSheetIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const char* file : kTableFiles)
            out.push_back(fs::path(file).stem().string());
        return out;
    }();
    return ids;
}

std::optional<std::string> CheckUploadedTable(const std::string& sheetId, std::string_view text) {
    const GameData* content = Content();
    if (content == nullptr)
        return "the game's content cannot be read";
    const auto& ids = BalanceSheetIds();
    const auto found = std::find(ids.begin(), ids.end(), sheetId);
    if (found == ids.end())
        return "no table has this sheet id";
    const ConversionOutcome outcome =
        CheckBalanceTable(kTableFiles[found - ids.begin()], GetTable(text), *content);
    if (outcome.completed)
        return std::nullopt;
    return outcome.failure;
}

bool IsBalanceSheetId(const std::string& sheetId) {
    const auto& ids = BalanceSheetIds();
    return std::find(ids.begin(), ids.end(), sheetId) != ids.end();
}

std::string BalanceFolder(const std::string& dir) {
    return dir.empty() ? (AssetsDirectory() / "balance").string() : dir;
}

// Tables already present are skipped, so an uploaded table survives later seeding and only the
// gaps are filled.
void SeedBalanceTables(const std::string& dir) {
    if (dir.empty())
        return;
    std::error_code error;
    fs::create_directories(dir, error);
    if (error)
        throw std::runtime_error("balance-dir: cannot make " + dir);
    const fs::path assets = AssetsDirectory() / "balance";
    for (const std::string& id : BalanceSheetIds()) {
        const fs::path target = TablePath(dir, id);
        if (fs::exists(target))
            continue;
        fs::copy_file(assets / (id + ".csv"), target, error);
        if (error)
            throw std::runtime_error("balance-dir: cannot seed " + id + ".csv from the assets");
    }
}

// An empty file yields an empty string, not nullopt; nullopt means an unknown id or a file that
// cannot be opened.
std::optional<std::string> ReadBalanceTable(const std::string& dir, const std::string& sheetId) {
    if (!IsBalanceSheetId(sheetId))
        return std::nullopt;
    std::ifstream in(TablePath(dir, sheetId), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteBalanceTable(const std::string& dir, const std::string& sheetId,
                       const std::string& text) {
    if (!IsBalanceSheetId(sheetId))
        return false;
    const fs::path target = TablePath(dir, sheetId);
    // The temporary file sits in the same folder as the target because a rename replaces a file in
    // one step only within one file system.
    const fs::path temporary =
        fs::path(dir) / ("." + sheetId + ".csv." + std::to_string(getpid()) + ".tmp");
    {
        // The inner scope closes the stream before the rename. The flush comes before the test so
        // that a write failing late, such as on a full disk, is noticed while the old table is
        // still in place.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace chess::backend
