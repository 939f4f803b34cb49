#pragma once
// The default balance tables that ship in assets/balance/: the same seven CSV tables the
// spreadsheet service serves, read through GetTable and the converters. The programs start
// from them; the menu's table loader overwrites them with the service's tables.

#include <filesystem>
#include <optional>
#include <string>

#include "data/balance_table.h"
#include "data/game_data.h"

namespace chess {

// File names under assets/balance/.
inline constexpr const char* kBeforeBackendTableFile = "balance/before_backend.csv";
inline constexpr const char* kAINamesTableFile = "balance/ai_names.csv";
inline constexpr const char* kPiecesTableFile = "balance/pieces.csv";
inline constexpr const char* kRarenessTableFile = "balance/rareness.csv";
inline constexpr const char* kOtherParametersTableFile = "balance/other_parameters.csv";
inline constexpr const char* kAffiliateCodesTableFile = "balance/affiliate_codes.csv";
inline constexpr const char* kAfterBackendTableFile = "balance/after_backend.csv";

// Reads a CSV file into its table form; the message when it cannot be read.
std::optional<std::string> ReadTableFile(const std::filesystem::path& file, Table& table);

// Applies the seven default tables to `data` (the assets must be loaded first, since the
// tables fill entries the assets create). Every default table must apply completely, and the
// pieces and rareness tables must name every kind and class; the first problem is answered
// as "FILE: row N: what is wrong".
std::optional<std::string> ApplyDefaultBalanceTables(const std::filesystem::path& assetsDir,
                                                     GameData& data);

// Applies a pieces table from any file (chess-cli --pieces FILE). Kinds the table does not
// name keep their values.
std::optional<std::string> ApplyPiecesTableFile(const std::filesystem::path& file,
                                                AllPieceTypeParameters& allPieceTypeParameters);

// Checks that the balance values and the content make a playable game: the default, new-player
// and AI standard squads within maxSquadPower, a King worth enough that a side without one
// falls below -1000, and a piece kind in every rareness class that can be drawn.
std::optional<std::string> CheckBalanceAgainstContent(const GameData& data);

}  // namespace chess
