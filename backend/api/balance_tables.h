#pragma once
// The seven balance tables the backend serves in the spreadsheet service's export form. Each
// is one CSV file in the balance folder, named by its sheet id: the stem of its file under
// assets/balance/ ("pieces", "other_parameters", ...). Missing files are seeded from there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chess::backend {

// The sheet ids, in the order the menu requests them.
const std::vector<std::string>& BalanceSheetIds();
bool IsBalanceSheetId(const std::string& sheetId);

// Runs an uploaded table through the converter the menu applies it with; the converter's
// failure ("row 3: ...") when it would stop before the end, so the table is not taken.
std::optional<std::string> CheckUploadedTable(const std::string& sheetId, std::string_view text);

// The folder tables are served from: `dir`, or without one the assets' own (read-only) folder.
std::string BalanceFolder(const std::string& dir);

// Copies every table missing from `dir` from the assets; throws std::runtime_error when the
// folder cannot be made or a table has no default. Nothing to do without a folder.
void SeedBalanceTables(const std::string& dir);

std::optional<std::string> ReadBalanceTable(const std::string& dir, const std::string& sheetId);
// Replaces the table atomically (a reader sees the old or the new text, never a mix).
bool WriteBalanceTable(const std::string& dir, const std::string& sheetId, const std::string& text);

}  // namespace chess::backend
