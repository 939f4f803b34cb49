/*
 * Loads the default balance tables from disk into the game data and checks that the resulting
 * values fit the content. Each function answers nullopt for success or a message for the first
 * problem, so callers pass errors on with a plain if. A table travels from file to text, to cells,
 * to a converter that writes into the records, and the pieces and rareness tables are then
 * compared with the entries of those records. CheckBalanceAgainstContent reads values that the
 * tables set, so it belongs after they are applied.
 */
#include "data/default_balance.h"

#include <fstream>
#include <set>
#include <sstream>

#include "data/app_version.h"
#include "data/balance_converters.h"

namespace chess {

namespace {

// The fixed 80 the squad editor counts for the eight pawns.
constexpr int kPawnRowPower = 80;
// A side's power counts minus the King's value plus every own piece; below this it has no King.
constexpr int kNoKingThreshold = -1000;

// Takes the base type by reference, so the richer results of the before, other and after tables
// can be passed as they are.
std::optional<std::string> Describe(const std::string& file, const ConversionOutcome& outcome) {
    if (outcome.completed)
        return std::nullopt;
    return file + ": " + outcome.failure;
}

// Kinds (or classes) the list table names in column 1, from row 1 on.
std::set<int> NamedNumbers(const Table& table) {
    // Rows without a number in column 1 add nothing, and a repeated number counts once.
    std::set<int> numbers;
    for (size_t row = 1; row < table.size(); ++row)
        if (auto number = ReadNumberCell(table, row, 1))
            numbers.insert(*number);
    return numbers;
}

// Adds count times value to the fixed pawn share: if a Rook is worth 50, a squad with two of them
// has 80 + 2 * 50 = 180. Pawn entries are skipped because the 80 already covers them, and a kind
// without parameters adds nothing.
int SquadPower(const PiecesAmount& squad, const AllPieceTypeParameters& parameters) {
    int power = kPawnRowPower;
    for (const auto& [kind, count] : squad.pieceTypeAmount) {
        if (kind == PieceType::King || kind == PieceType::Pawn)
            continue;
        if (const PieceTypeParameters* p = parameters.piecesParameters.get(kind))
            power += count * p->value;
    }
    return power;
}

// Answers 0 for a kind without an entry, which spares the callers a null check.
int ValueOf(const AllPieceTypeParameters& parameters, PieceType kind) {
    const PieceTypeParameters* p = parameters.piecesParameters.get(kind);
    return p == nullptr ? 0 : p->value;
}

}  // namespace

std::optional<std::string> ReadTableFile(const std::filesystem::path& file, Table& table) {
    // Binary mode keeps the bytes as stored, carriage returns included; the cell readers trim
    // those.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return file.string() + ": (file): cannot be read";
    std::stringstream buffer;
    buffer << in.rdbuf();
    // An empty file becomes a table of one row with one empty cell, not an error here.
    table = GetTable(buffer.str());
    return std::nullopt;
}

// Tables are applied directly to data one after another, so an error in a later table leaves the
// earlier ones in place. Callers should treat data as partly filled when a message comes back.
std::optional<std::string> ApplyDefaultBalanceTables(const std::filesystem::path& assetsDir,
                                                     GameData& data) {
    // One table serves all the reads and is replaced by each, so anything needed from it, such as
    // the named numbers, must be taken before the next read.
    Table table;
    // Swaps the full path in ReadTableFile's message for the short table name, so that all
    // messages from this function start alike.
    auto read = [&](const char* name) -> std::optional<std::string> {
        if (ReadTableFile(assetsDir / name, table))
            return std::string(name) + ": (file): cannot be read";
        return std::nullopt;
    };

    if (auto error = read(kBeforeBackendTableFile))
        return error;
    // Only completion and the failure text are used from this result; its notices are left alone
    // here.
    auto before = ConvertTableToParametersBeforeBackendLoader(table, AppVersion(), data.startRate,
                                                              data.newPlayerProgressData);
    if (auto error = Describe(kBeforeBackendTableFile, before))
        return error;

    if (auto error = read(kAINamesTableFile))
        return error;
    if (auto error = Describe(kAINamesTableFile, ConvertTableToAINames(table, data.aiNames)))
        return error;

    if (auto error = read(kPiecesTableFile))
        return error;
    if (auto error = Describe(kPiecesTableFile,
                              ConvertTableToPiecesBalance(table, data.allPieceTypeParameters)))
        return error;
    std::set<int> kinds = NamedNumbers(table);
    // The converter completes even when a kind has no row, and that kind would silently keep its
    // earlier value. This loop runs over the record rather than the table to find such gaps.
    for (const auto& [kind, parameters] : data.allPieceTypeParameters.piecesParameters) {
        if (!kinds.contains(ToNumber(kind)))
            return std::string(kPiecesTableFile) + ": (table): the kind " +
                   std::string(ToName(kind)) + " has no row";
    }

    if (auto error = read(kRarenessTableFile))
        return error;
    if (auto error = Describe(kRarenessTableFile,
                              ConvertTableToRarenessBalance(table, data.allRarenessTypeParameters)))
        return error;
    std::set<int> classes = NamedNumbers(table);
    for (const auto& [rareness, parameters] :
         data.allRarenessTypeParameters.allRarenessTypeParameters) {
        if (!classes.contains(ToNumber(rareness)))
            return std::string(kRarenessTableFile) + ": (table): the class " +
                   std::string(ToName(rareness)) + " has no row";
    }

    if (auto error = read(kOtherParametersTableFile))
        return error;
    // The pieces record is passed again because maxSquadPower is kept there, not with the gameplay
    // parameters.
    auto other =
        ConvertTableToOtherParameters(table, data.allPieceTypeParameters, data.gamePlayParameters);
    if (auto error = Describe(kOtherParametersTableFile, other))
        return error;

    if (auto error = read(kAffiliateCodesTableFile))
        return error;
    if (auto error = Describe(kAffiliateCodesTableFile,
                              ConvertTableToAffiliateCodes(table, data.affiliateCodes)))
        return error;

    if (auto error = read(kAfterBackendTableFile))
        return error;
    auto after = ConvertTableToParametersAfterBackendLoader(table, data.userData);
    if (auto error = Describe(kAfterBackendTableFile, after))
        return error;
    return std::nullopt;
}

// Does no check for missing kinds, so a table with a few rows can adjust just those. Rows before a
// failing one stay applied.
std::optional<std::string> ApplyPiecesTableFile(const std::filesystem::path& file,
                                                AllPieceTypeParameters& allPieceTypeParameters) {
    Table table;
    if (auto error = ReadTableFile(file, table))
        return error;
    return Describe(file.string(), ConvertTableToPiecesBalance(table, allPieceTypeParameters));
}

std::optional<std::string> CheckBalanceAgainstContent(const GameData& data) {
    const AllPieceTypeParameters& pieces = data.allPieceTypeParameters;
    const int maxPower = pieces.maxSquadPower;
    const std::string limit = std::string(kOtherParametersTableFile) + ": maxSquadPower: ";

    struct NamedSquad {
        const char* name;
        const PiecesAmount* squad;
    };
    // The entries hold pointers into data, so no squad is copied.
    for (const NamedSquad& entry : {NamedSquad{"the default squad", &data.defaultSquad},
                                    NamedSquad{"the new-player squad", &data.newPlayerSquad},
                                    NamedSquad{"the AI standard squad", &data.aiStandardStock}}) {
        int power = SquadPower(*entry.squad, pieces);
        // A squad exactly at the limit is accepted.
        if (power > maxPower)
            return limit + std::to_string(maxPower) + " is below the power " +
                   std::to_string(power) + " of " + entry.name;
    }

    // Eight promoted pawns on top of the strongest allowed squad must still leave a side
    // without its King below the threshold.
    const int strongest = maxPower + 8 * ValueOf(pieces, PieceType::Queen);
    const int kingValue = ValueOf(pieces, PieceType::King);
    // With maxSquadPower 300 and a Queen worth 90, strongest is 300 + 8 * 90 = 1020. A King worth
    // 2020 leaves exactly -1000 and is refused, while 2021 leaves -1001 and passes.
    if (-kingValue + strongest >= kNoKingThreshold)
        return std::string(kPiecesTableFile) + ": King: the value " + std::to_string(kingValue) +
               " does not bring a side without its King below " + std::to_string(kNoKingThreshold);

    // No fixed total such as 100 is required, only a sum above 0.
    int weights = 0;
    for (const auto& [rareness, parameters] :
         data.allRarenessTypeParameters.allRarenessTypeParameters) {
        // Negative values are refused one by one, since a larger positive value could hide them in
        // the sum.
        if (parameters.probability < 0)
            return std::string(kRarenessTableFile) + ": " + std::string(ToName(rareness)) +
                   ": the probability must not be negative";
        weights += parameters.probability;
        // A class with probability 0 needs no drawable kind, so the search below is skipped.
        if (parameters.probability == 0)
            continue;
        // King and Pawn do not count, so a class that holds nothing else is reported.
        bool drawable = false;
        for (const auto& [kind, p] : pieces.piecesParameters)
            drawable |=
                kind != PieceType::King && kind != PieceType::Pawn && p.rarenessType == rareness;
        if (!drawable)
            return std::string(kPiecesTableFile) + ": " + std::string(ToName(rareness)) +
                   ": no drawable kind has this class, but its probability is above 0";
    }
    // Also reached when the record has no classes at all, since the sum then stays 0.
    if (weights <= 0)
        return std::string(kRarenessTableFile) + ": probability: the weights add up to 0";
    return std::nullopt;
}

}  // namespace chess
