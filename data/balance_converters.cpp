/*
 * Reads balance tables into the game's records and reports how far it got. Key-value tables have
 * fixed rows, each a ValueRow run by ApplyValueRows; list tables repeat one row layout, which
 * ApplyListRows reads before handing the cells to a converter's function. Both use a RowReader per
 * row and stop at the first bad one, storing its number and the reason in the result. Changes are
 * written straight into the caller's records and are not undone on a stop, so a caller that needs
 * all or nothing must pass copies.
 */
#include "data/balance_converters.h"

#include <functional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace chess {

namespace {

constexpr size_t kFirstRow = 1;  // row 0 is a header for people
// Where a key-value row keeps its value; a Ratio there takes columns 1 and 2.
constexpr size_t kValueColumn = 1;
// A piece's value is summed over a board's pieces by the squad editor and the AI's 32-bit
// evaluation; with 64 places at this cap no sum can overflow.
constexpr int kPieceValueMax = 100000;

// What a cell is read as: its trimmed text, a whole number, or the quotient of the whole
// numbers in this column and the next (a volatility of 6 and 100 is 0.06).
enum class Cell { Text, Number, Ratio };
using CellValue = std::variant<std::string, int, double>;

// One cell that a list table expects in each row; the values reach the converter in the order of
// these entries, not by column number.
struct CellRead {
    size_t column;
    Cell cell;
};

// One row of a key-value table: its value cells and what they set. A row is read whole before
// its effect is applied.
template <typename Result>
struct ValueRow {
    // Index in the table, with the header counted as row 0.
    size_t row;
    Cell cell;
    // Must unpack the same kind that cell asks for, since std::get throws on a variant holding
    // another one.
    std::function<void(const CellValue&, Result&)> apply;
};

// What a list table does with one row's cells; the failure text when the row cannot be taken.
using ApplyListRow = std::function<std::optional<std::string>(std::span<const CellValue>)>;

const std::string& TextOf(const CellValue& v) {
    return std::get<std::string>(v);
}
int NumberOf(const CellValue& v) {
    return std::get<int>(v);
}

// Reads the cells of one row; the first thing wrong with it is kept for the log.
class RowReader {
  public:
    RowReader(const Table& table, size_t row) : table_(table), row_(row) {}

    // Returns nothing when the cell cannot be used; the reason is then already stored for
    // StopInto.
    std::optional<CellValue> Read(size_t column, Cell cell) {
        switch (cell) {
            case Cell::Text:
                if (auto text = Text(column))
                    return CellValue{*text};
                return std::nullopt;
            case Cell::Number:
                if (auto number = Number(column))
                    return CellValue{*number};
                return std::nullopt;
            case Cell::Ratio: {
                const auto numerator = Number(column);
                // The second cell is read only if the first was good, so the complaint names the
                // first bad column. Both numbers are turned into doubles before dividing, as 6 /
                // 100 in whole numbers would give 0.
                const auto denominator = numerator ? Number(column + 1) : std::nullopt;
                if (!denominator)
                    return std::nullopt;
                // A zero divisor would make the volatility infinite and break every rating.
                if (*denominator == 0) {
                    Fail("column " + std::to_string(column + 1) + " must not be 0");
                    return std::nullopt;
                }
                return CellValue{static_cast<double>(*numerator) /
                                 static_cast<double>(*denominator)};
            }
        }
        // Each case above returns, so this only serves a value outside the enumeration.
        return std::nullopt;
    }

    void Fail(std::string what) {
        if (failure_.empty())
            failure_ = std::move(what);
    }

    // Marks the result as stopped at this row, giving a text such as "row 3: column 1 is missing".
    // Call it only after a failed read or Fail, otherwise the reason is blank. It hands back the
    // caller's own object so that the call can stand in a return statement.
    template <typename Result>
    Result& StopInto(Result& result) const {
        result.completed = false;
        result.stoppedAtRow = row_;
        result.failure = "row " + std::to_string(row_) + ": " + failure_;
        return result;
    }

  private:
    std::optional<std::string> Text(size_t column) {
        // Checked ahead of ReadCell so that a table that is too short is told apart from a row
        // that is too short.
        if (row_ >= table_.size()) {
            Fail("the row is missing");
            return std::nullopt;
        }
        auto cell = ReadCell(table_, row_, column);
        if (!cell) {
            Fail("column " + std::to_string(column) + " is missing");
            return std::nullopt;
        }
        return std::string(*cell);
    }

    std::optional<int> Number(size_t column) {
        auto text = Text(column);
        // Text has already stored the reason, a missing row or column, so nothing is added here.
        if (!text)
            return std::nullopt;
        auto number = ParseWholeNumber(*text);
        if (!number)
            Fail("column " + std::to_string(column) + " is not a whole number: \"" + *text + "\"");
        return number;
    }

    const Table& table_;
    size_t row_;
    std::string failure_;
};

// Resets the row and the reason too, so a completed result carries no trace of a failure.
template <typename Result>
Result& Complete(Result& result) {
    result.completed = true;
    result.stoppedAtRow = 0;
    result.failure.clear();
    return result;
}

// Applies the fixed rows of a key-value table in order, stopping at the first unreadable one.
template <typename Result>
bool ApplyValueRows(const Table& table, std::span<const ValueRow<Result>> rows, Result& result) {
    // A row is applied before the next one is read. If row 4 is unreadable, rows 1 to 3 have
    // already taken effect and row 5 is never looked at. Table rows without an entry here are
    // ignored.
    for (const ValueRow<Result>& valueRow : rows) {
        RowReader row(table, valueRow.row);
        const auto value = row.Read(kValueColumn, valueRow.cell);
        if (!value) {
            row.StopInto(result);
            return false;
        }
        valueRow.apply(*value, result);
    }
    Complete(result);
    return true;
}

// Applies every row of a list table from row 1 on: its cells are read, then handed over.
ConversionOutcome ApplyListRows(const Table& table, std::span<const CellRead> cells,
                                const ApplyListRow& apply) {
    ConversionOutcome result;
    std::vector<CellValue> values;
    // A table with no rows after the header skips the loop and counts as completed, whereas a
    // key-value table that short fails with a missing row.
    for (size_t r = kFirstRow; r < table.size(); ++r) {
        RowReader row(table, r);
        // The buffer is reused, so the span and any references into it are good only during one
        // call of apply; a converter has to copy what it keeps.
        values.clear();
        for (const CellRead& cell : cells) {
            auto value = row.Read(cell.column, cell.cell);
            if (!value)
                return row.StopInto(result);
            values.push_back(std::move(*value));
        }
        // All cells were readable at this point, so the reader holds no earlier reason and the
        // converter's text is the one reported.
        if (auto failure = apply(values)) {
            row.Fail(std::move(*failure));
            return row.StopInto(result);
        }
    }
    return Complete(result);
}

}  // namespace

// Row 1 asks for the maintenance notice only when its text is exactly "0". Row 5 holds the version
// to compare with: at appVersion 12 a cell of 13 shows the update notice and a cell of 12 does
// not. startRate and the rating are written as their rows are read, so they may have changed even
// when the result is not completed.
BeforeBackendResult ConvertTableToParametersBeforeBackendLoader(const Table& table, int appVersion,
                                                                int& startRate,
                                                                ProgressData& progressDataStart) {
    using Row = ValueRow<BeforeBackendResult>;
    ExtraRatingInfo& rating = progressDataStart.extraRatingInfo;
    const Row rows[] = {
        {1, Cell::Text,
         [](const CellValue& v, auto& r) { r.showMaintenanceNotice = TextOf(v) == "0"; }},
        {2, Cell::Number, [&](const CellValue& v, auto&) { startRate = NumberOf(v); }},
        {3, Cell::Number, [&](const CellValue& v, auto&) { rating.ratingDeviation = NumberOf(v); }},
        {4, Cell::Ratio,
         [&](const CellValue& v, auto&) { rating.volatility = std::get<double>(v); }},
        {5, Cell::Number,
         [=](const CellValue& v, auto& r) { r.showUpdateNotice = appVersion < NumberOf(v); }},
    };
    BeforeBackendResult result;
    // True only if all five rows were read and applied.
    result.raiseStartDataChecked = ApplyValueRows<BeforeBackendResult>(table, rows, result);
    return result;
}

ConversionOutcome ConvertTableToAINames(const Table& table, AINames& aiNames) {
    // The old names go before the first row is read, so a table that fails leaves just the names
    // taken so far.
    aiNames.aiNames.clear();
    static constexpr CellRead kCells[] = {{0, Cell::Text}, {1, Cell::Number}};
    return ApplyListRows(table, kCells, [&](std::span<const CellValue> v) {
        const std::string& name = TextOf(v[0]);
        // A refused insert means the name is already there, which stops the whole table at the
        // second occurrence.
        return aiNames.aiNames.insert(name, NumberOf(v[1]))
                   ? std::nullopt
                   : std::optional<std::string>("the name \"" + name + "\" is listed twice");
    });
}

// Updates kinds that the record already holds and never adds one; kinds the table leaves out keep
// their values, and for a kind listed twice the later row wins. Column 0 is not read.
ConversionOutcome ConvertTableToPiecesBalance(const Table& table,
                                              AllPieceTypeParameters& allPieceTypeParameters) {
    static constexpr CellRead kCells[] = {{1, Cell::Number}, {2, Cell::Number}, {3, Cell::Number}};
    return ApplyListRows(
        table, kCells, [&](std::span<const CellValue> v) -> std::optional<std::string> {
            const int kindNumber = NumberOf(v[0]);
            const int value = NumberOf(v[1]);
            const int rarenessNumber = NumberOf(v[2]);
            const auto kind = FromNumber<PieceType>(kindNumber);
            // Null stands for two cases: the number belongs to no kind, or the kind has no entry
            // in the record.
            PieceTypeParameters* parameters =
                kind ? allPieceTypeParameters.piecesParameters.get(*kind) : nullptr;
            if (parameters == nullptr)
                return "no piece kind has the number " + std::to_string(kindNumber);
            // Both ends are allowed: 100000 passes and 100001 is refused.
            if (value < 0 || value > kPieceValueMax)
                return "the value " + std::to_string(value) + " lies outside 0 to " +
                       std::to_string(kPieceValueMax);
            // Crafting and the new-piece draw look a kind's class up among the three.
            const auto rareness = FromNumber<RarenessType>(rarenessNumber);
            if (!rareness)
                return "no rareness class has the number " + std::to_string(rarenessNumber);
            // Written only after every check on the row has passed, so a refused row leaves its
            // kind as it was, though earlier rows stay applied.
            parameters->value = value;
            parameters->rarenessType = *rareness;
            return std::nullopt;
        });
}

// Works like the piece table: column 1 selects an existing class, columns 2 to 4 replace its
// numbers, and classes not listed stay unchanged.
ConversionOutcome ConvertTableToRarenessBalance(
    const Table& table, AllRarenessTypeParameters& allRarenessTypeParameters) {
    static constexpr CellRead kCells[] = {
        {1, Cell::Number}, {2, Cell::Number}, {3, Cell::Number}, {4, Cell::Number}};
    return ApplyListRows(
        table, kCells, [&](std::span<const CellValue> v) -> std::optional<std::string> {
            const auto rareness = FromNumber<RarenessType>(NumberOf(v[0]));
            RarenessTypeParameters* parameters =
                rareness ? allRarenessTypeParameters.allRarenessTypeParameters.get(*rareness)
                         : nullptr;
            if (parameters == nullptr)
                return "no rareness class has the number " + std::to_string(NumberOf(v[0]));
            parameters->probability = NumberOf(v[1]);
            parameters->createCost = NumberOf(v[2]);
            parameters->destroyValue = NumberOf(v[3]);
            return std::nullopt;
        });
}

// In row 1 only the exact text "0" selects LocalvsAI; any other text, an empty cell included,
// selects GlobalClient. Rows 3 and 4 write into the piece record and row 5 into the play
// parameters, each as soon as it is read.
OtherParametersResult ConvertTableToOtherParameters(const Table& table,
                                                    AllPieceTypeParameters& allPieceTypeParameters,
                                                    GamePlayParameters& gamePlayParameters) {
    using Row = ValueRow<OtherParametersResult>;
    AllPieceTypeParameters& pieces = allPieceTypeParameters;
    const Row rows[] = {
        {1, Cell::Text,
         [](const CellValue& v, auto& r) {
             r.multiplayerMode =
                 TextOf(v) == "0" ? MultiplayerMode::LocalvsAI : MultiplayerMode::GlobalClient;
         }},
        {2, Cell::Text, [](const CellValue& v, auto& r) { r.buildID = TextOf(v); }},
        {3, Cell::Number, [&](const CellValue& v, auto&) { pieces.visualKingValue = NumberOf(v); }},
        {4, Cell::Number, [&](const CellValue& v, auto&) { pieces.maxSquadPower = NumberOf(v); }},
        {5, Cell::Number,
         [&](const CellValue& v, auto&) { gamePlayParameters.rateLimit = NumberOf(v); }},
    };
    OtherParametersResult result;
    // A single unreadable row keeps this false, even if the rows before it were applied.
    result.enablePlayButton = ApplyValueRows<OtherParametersResult>(table, rows, result);
    return result;
}

ConversionOutcome ConvertTableToAffiliateCodes(const Table& table, AffiliateCodes& affiliateCodes) {
    // Cleared first, so the table replaces the list instead of extending it. Codes are then kept
    // in table order, repeated ones included.
    affiliateCodes.affiliateCodes.clear();
    static constexpr CellRead kCells[] = {{0, Cell::Text}};
    return ApplyListRows(table, kCells, [&](std::span<const CellValue> v) {
        affiliateCodes.affiliateCodes.push_back(TextOf(v[0]));
        return std::optional<std::string>();
    });
}

AfterBackendResult ConvertTableToParametersAfterBackendLoader(const Table& table,
                                                              const UserData& userData) {
    using Row = ValueRow<AfterBackendResult>;
    // Holds row 3 until row 4 tells whether this user is the tester, so the build row has to come
    // before the name row. Without a match the build is dropped and testerBuildID is left alone.
    std::string testerBuild;
    const Row rows[] = {
        {1, Cell::Text, [](const CellValue& v, auto& r) { r.battlePassDate = TextOf(v); }},
        {2, Cell::Text, [](const CellValue& v, auto& r) { r.shopBattlePassDateText = TextOf(v); }},
        {3, Cell::Text, [&](const CellValue& v, auto&) { testerBuild = TextOf(v); }},
        {4, Cell::Text,
         [&](const CellValue& v, auto& r) {
             // An empty cell names no tester: otherwise every account without a display name
             // yet would be sent to the tester build.
             if (!TextOf(v).empty() && userData.displayName == TextOf(v))
                 r.testerBuildID = testerBuild;
         }},
    };
    AfterBackendResult result;
    // The returned bool is not needed, because the result itself records whether the table was
    // completed.
    ApplyValueRows<AfterBackendResult>(table, rows, result);
    return result;
}

}  // namespace chess
