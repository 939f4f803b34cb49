#include "data/balance_converters.h"

#include <string_view>

namespace chess {

namespace {

constexpr size_t kFirstRow = 1;  // row 0 is a header for people
constexpr size_t kValueColumn = 1;

// Reads the cells of one row and remembers the first thing that was wrong with it.
class RowReader {
  public:
    RowReader(const Table& table, size_t row) : table_(table), row_(row) {}

    bool RowExists() {
        if (row_ < table_.size())
            return true;
        Fail("the row is missing");
        return false;
    }

    std::optional<std::string> Text(size_t column) {
        if (!RowExists())
            return std::nullopt;
        auto cell = ReadCell(table_, row_, column);
        if (!cell) {
            Fail("column " + std::to_string(column) + " is missing");
            return std::nullopt;
        }
        return std::string(*cell);
    }

    std::optional<int> Number(size_t column) {
        auto text = Text(column);
        if (!text)
            return std::nullopt;
        auto number = ParseWholeNumber(*text);
        if (!number)
            Fail("column " + std::to_string(column) + " is not a whole number: \"" + *text + "\"");
        return number;
    }

    void Fail(std::string what) {
        if (failure_.empty())
            failure_ = std::move(what);
    }

    template <typename Result>
    Result& StopInto(Result& result) const {
        result.completed = false;
        result.stoppedAtRow = row_;
        result.failure = "row " + std::to_string(row_) + ": " + failure_;
        return result;
    }

  private:
    const Table& table_;
    size_t row_;
    std::string failure_;
};

template <typename Result>
Result& Complete(Result& result) {
    result.completed = true;
    result.stoppedAtRow = 0;
    result.failure.clear();
    return result;
}

}  // namespace

BeforeBackendResult ConvertTableToParametersBeforeBackendLoader(const Table& table, int appVersion,
                                                                int& startRate,
                                                                ProgressData& progressDataStart) {
    BeforeBackendResult result;
    {
        RowReader row(table, 1);
        auto state = row.Text(kValueColumn);
        if (!state)
            return row.StopInto(result);
        result.showMaintenanceNotice = *state == "0";
    }
    {
        RowReader row(table, 2);
        auto rate = row.Number(kValueColumn);
        if (!rate)
            return row.StopInto(result);
        startRate = *rate;
    }
    {
        RowReader row(table, 3);
        auto deviation = row.Number(kValueColumn);
        if (!deviation)
            return row.StopInto(result);
        progressDataStart.extraRatingInfo.ratingDeviation = *deviation;
    }
    {
        RowReader row(table, 4);
        auto numerator = row.Number(1);
        if (!numerator)
            return row.StopInto(result);
        auto denominator = row.Number(2);
        if (!denominator)
            return row.StopInto(result);
        // A zero divisor would make the volatility infinite and break every later rating.
        if (*denominator == 0) {
            row.Fail("column 2 must not be 0");
            return row.StopInto(result);
        }
        progressDataStart.extraRatingInfo.volatility =
            static_cast<double>(*numerator) / static_cast<double>(*denominator);
    }
    {
        RowReader row(table, 5);
        auto lowestVersion = row.Number(kValueColumn);
        if (!lowestVersion)
            return row.StopInto(result);
        result.showUpdateNotice = appVersion < *lowestVersion;
    }
    result.raiseStartDataChecked = true;
    return Complete(result);
}

ConversionOutcome ConvertTableToAINames(const Table& table, AINames& aiNames) {
    ConversionOutcome result;
    aiNames.aiNames.clear();
    for (size_t r = kFirstRow; r < table.size(); ++r) {
        RowReader row(table, r);
        auto name = row.Text(0);
        auto rating = row.Number(1);
        if (!name || !rating)
            return row.StopInto(result);
        if (!aiNames.aiNames.insert(*name, *rating)) {
            row.Fail("the name \"" + *name + "\" is listed twice");
            return row.StopInto(result);
        }
    }
    return Complete(result);
}

ConversionOutcome ConvertTableToPiecesBalance(const Table& table,
                                              AllPieceTypeParameters& allPieceTypeParameters) {
    ConversionOutcome result;
    for (size_t r = kFirstRow; r < table.size(); ++r) {
        RowReader row(table, r);
        auto kindNumber = row.Number(1);
        auto value = row.Number(2);
        auto rarenessNumber = row.Number(3);
        if (!kindNumber || !value || !rarenessNumber)
            return row.StopInto(result);
        auto kind = FromNumber<PieceType>(*kindNumber);
        PieceTypeParameters* parameters =
            kind ? allPieceTypeParameters.piecesParameters.get(*kind) : nullptr;
        if (parameters == nullptr) {
            row.Fail("no piece kind has the number " + std::to_string(*kindNumber));
            return row.StopInto(result);
        }
        auto rareness = FromNumber<RarenessType>(*rarenessNumber);
        if (!rareness) {
            row.Fail("no rareness class has the number " + std::to_string(*rarenessNumber));
            return row.StopInto(result);
        }
        parameters->value = *value;
        parameters->rarenessType = *rareness;
    }
    return Complete(result);
}

ConversionOutcome ConvertTableToRarenessBalance(
    const Table& table, AllRarenessTypeParameters& allRarenessTypeParameters) {
    ConversionOutcome result;
    for (size_t r = kFirstRow; r < table.size(); ++r) {
        RowReader row(table, r);
        auto classNumber = row.Number(1);
        auto probability = row.Number(2);
        auto createCost = row.Number(3);
        auto destroyValue = row.Number(4);
        if (!classNumber || !probability || !createCost || !destroyValue)
            return row.StopInto(result);
        auto rareness = FromNumber<RarenessType>(*classNumber);
        RarenessTypeParameters* parameters =
            rareness ? allRarenessTypeParameters.allRarenessTypeParameters.get(*rareness) : nullptr;
        if (parameters == nullptr) {
            row.Fail("no rareness class has the number " + std::to_string(*classNumber));
            return row.StopInto(result);
        }
        parameters->probability = *probability;
        parameters->createCost = *createCost;
        parameters->destroyValue = *destroyValue;
    }
    return Complete(result);
}

OtherParametersResult ConvertTableToOtherParameters(const Table& table,
                                                    AllPieceTypeParameters& allPieceTypeParameters,
                                                    GamePlayParameters& gamePlayParameters) {
    OtherParametersResult result;
    {
        RowReader row(table, 1);
        auto playSwitch = row.Text(kValueColumn);
        if (!playSwitch)
            return row.StopInto(result);
        result.multiplayerMode =
            *playSwitch == "0" ? MultiplayerMode::LocalvsAI : MultiplayerMode::GlobalClient;
    }
    {
        RowReader row(table, 2);
        auto build = row.Text(kValueColumn);
        if (!build)
            return row.StopInto(result);
        result.buildID = *build;
    }
    {
        RowReader row(table, 3);
        auto visualKingValue = row.Number(kValueColumn);
        if (!visualKingValue)
            return row.StopInto(result);
        allPieceTypeParameters.visualKingValue = *visualKingValue;
    }
    {
        RowReader row(table, 4);
        auto maxSquadPower = row.Number(kValueColumn);
        if (!maxSquadPower)
            return row.StopInto(result);
        allPieceTypeParameters.maxSquadPower = *maxSquadPower;
    }
    {
        RowReader row(table, 5);
        auto rateLimit = row.Number(kValueColumn);
        if (!rateLimit)
            return row.StopInto(result);
        gamePlayParameters.rateLimit = *rateLimit;
    }
    result.enablePlayButton = true;
    return Complete(result);
}

ConversionOutcome ConvertTableToAffiliateCodes(const Table& table, AffiliateCodes& affiliateCodes) {
    ConversionOutcome result;
    affiliateCodes.affiliateCodes.clear();
    for (size_t r = kFirstRow; r < table.size(); ++r) {
        RowReader row(table, r);
        auto code = row.Text(0);
        if (!code)
            return row.StopInto(result);
        affiliateCodes.affiliateCodes.push_back(*code);
    }
    return Complete(result);
}

AfterBackendResult ConvertTableToParametersAfterBackendLoader(const Table& table,
                                                              const UserData& userData) {
    AfterBackendResult result;
    {
        RowReader row(table, 1);
        auto season = row.Text(kValueColumn);
        if (!season)
            return row.StopInto(result);
        result.battlePassDate = *season;
    }
    {
        RowReader row(table, 2);
        auto shopText = row.Text(kValueColumn);
        if (!shopText)
            return row.StopInto(result);
        result.shopBattlePassDateText = *shopText;
    }
    std::string testerBuild;
    {
        RowReader row(table, 3);
        auto build = row.Text(kValueColumn);
        if (!build)
            return row.StopInto(result);
        testerBuild = *build;
    }
    {
        RowReader row(table, 4);
        auto testerName = row.Text(kValueColumn);
        if (!testerName)
            return row.StopInto(result);
        // An empty cell names no tester: otherwise every account without a display name yet
        // would be sent to the tester build.
        if (!testerName->empty() && userData.displayName == *testerName)
            result.testerBuildID = testerBuild;
    }
    return Complete(result);
}

}  // namespace chess
