/*
 * Checks that the shipped JSON content and the default balance tables together give a consistent
 * game. The tests load the content first and apply the tables second, then compare piece values,
 * rareness classes, squad power, service switches and names with each other. Later tests feed in
 * broken tables or edit a loaded GameData and expect one exact message. CheckBalanceAgainstContent
 * is the final step, as its rules span several tables and the squads.
 */
#include "data/default_balance.h"

#include <map>

#include <gtest/gtest.h>

#include "data/app_version.h"
#include "data/balance_converters.h"
#include "data/game_data_loader.h"
#include "data/tests/temp_assets.h"

namespace chess {
namespace {

using testing::SourceAssets;
using testing::TempAssets;

// The order matters: the tables put their values on the piece entries that LoadGameData creates.
// ASSERT macros need a void function, and a failure ends only this helper, not the calling test.
void LoadDefaults(GameData& data, const std::filesystem::path& dir = SourceAssets()) {
    ASSERT_EQ(LoadGameData(dir, data), std::nullopt);
    ASSERT_EQ(ApplyDefaultBalanceTables(dir, data), std::nullopt);
}

// The lookup result is dereferenced unchecked, so the kind must have an entry, which a successful
// load ensures for the 35 piece kinds.
int Value(const GameData& data, PieceType kind) {
    return data.allPieceTypeParameters.piecesParameters.get(kind)->value;
}

// Squad power as the squad editor checks it: the editable kinds plus the fixed 80 for pawns.
int EditorPower(const GameData& data, const PiecesAmount& squad) {
    int power = 80;
    // For the standard AI stock this gives 80 + 90 (Queen) + 2*50 (Rooks) + 2*30 (Bishops) + 2*30
    // (Knights) = 390. The King is left out because its 10000 would swamp any limit.
    for (const auto& [kind, count] : squad.pieceTypeAmount)
        if (kind != PieceType::King && kind != PieceType::Pawn)
            power += count * Value(data, kind);
    return power;
}

TEST(DefaultBalance, TheClassicValuesAndTheStartRating) {
    GameData data;
    LoadDefaults(data);
    EXPECT_EQ(Value(data, PieceType::Pawn), 10);
    EXPECT_EQ(Value(data, PieceType::Knight), 30);
    EXPECT_EQ(Value(data, PieceType::Bishop), 30);
    EXPECT_EQ(Value(data, PieceType::Rook), 50);
    EXPECT_EQ(Value(data, PieceType::Queen), 90);
    EXPECT_EQ(Value(data, PieceType::King), 10000);
    EXPECT_EQ(data.startRate, 1000);
    EXPECT_EQ(data.newPlayerProgressData.extraRatingInfo.ratingDeviation, 350.0);
    // 0.06 has no exact binary form, so this comparison tolerates a few units in the last place;
    // 350.0 above is exact.
    EXPECT_DOUBLE_EQ(data.newPlayerProgressData.extraRatingInfo.volatility, 0.06);
    EXPECT_GT(data.gamePlayParameters.rateLimit, data.startRate);
}

TEST(DefaultBalance, ValuesReflectStrength) {
    GameData data;
    LoadDefaults(data);
    const int queen = Value(data, PieceType::Queen);
    for (PieceType compound :
         {PieceType::Griffin, PieceType::Phoenix, PieceType::Dragon, PieceType::General})
        EXPECT_GT(Value(data, compound), queen) << ToName(compound);
    // Together with the loop above this fixes the order Queen, Griffin, Phoenix, Dragon, from low
    // to high.
    EXPECT_GT(Value(data, PieceType::Dragon), Value(data, PieceType::Phoenix));
    EXPECT_GT(Value(data, PieceType::Phoenix), Value(data, PieceType::Griffin));
    for (PieceType shortRange : {PieceType::Courtier, PieceType::Jester, PieceType::Briber,
                                 PieceType::Spy, PieceType::MadKnight, PieceType::Camel}) {
        EXPECT_GE(Value(data, shortRange), 20) << ToName(shortRange);
        EXPECT_LE(Value(data, shortRange), 40) << ToName(shortRange);
    }
    // With the check below that values are above 0, the ExtraKing must lie from 1 to 9, since a
    // Pawn is worth 10.
    EXPECT_LT(Value(data, PieceType::ExtraKing), Value(data, PieceType::Pawn));
    for (const auto& [kind, parameters] : data.allPieceTypeParameters.piecesParameters)
        EXPECT_GT(parameters.value, 0) << ToName(kind);
}

TEST(DefaultBalance, RarenessClassesAreSpreadAndEveryDrawableClassHasKinds) {
    GameData data;
    LoadDefaults(data);
    // Reading a class that was never counted creates a 0 entry, so a class without kinds fails the
    // minimum of 5 below instead of going unnoticed.
    std::map<RarenessType, int> kindsPerClass;
    for (const auto& [kind, parameters] : data.allPieceTypeParameters.piecesParameters)
        if (kind != PieceType::King && kind != PieceType::Pawn)
            ++kindsPerClass[parameters.rarenessType];
    for (RarenessType r : {RarenessType::Common, RarenessType::Rare, RarenessType::Epic})
        EXPECT_GE(kindsPerClass[r], 5) << ToName(r);

    const auto& classes = data.allRarenessTypeParameters.allRarenessTypeParameters;
    const auto& common = *classes.get(RarenessType::Common);
    const auto& rare = *classes.get(RarenessType::Rare);
    const auto& epic = *classes.get(RarenessType::Epic);
    EXPECT_GT(common.probability, rare.probability);
    EXPECT_GT(rare.probability, epic.probability);
    EXPECT_GT(epic.probability, 0);
    // Destroying a piece must return less than creating one costs; otherwise repeating the two
    // would yield an endless gain.
    for (const auto* c : {&common, &rare, &epic})
        EXPECT_LT(c->destroyValue, c->createCost);
    EXPECT_LT(common.createCost, rare.createCost);
    EXPECT_LT(rare.createCost, epic.createCost);
    // The shipped balance has to pass the same check that the last test in this suite of rules
    // provokes with bad values.
    EXPECT_EQ(CheckBalanceAgainstContent(data), std::nullopt);
}

TEST(DefaultBalance, TheFixedSquadsFitTheSquadPowerLimit) {
    GameData data;
    LoadDefaults(data);
    const int limit = data.allPieceTypeParameters.maxSquadPower;
    EXPECT_LE(EditorPower(data, data.defaultSquad), limit);
    EXPECT_LE(EditorPower(data, data.newPlayerSquad), limit);
    EXPECT_LE(EditorPower(data, data.aiStandardStock), limit);
    // The menu guide swaps a Bishop of the new-player squad for the Crossbow it hands out.
    PiecesAmount guided = data.newPlayerSquad;
    // The swap keeps the number of pieces and shifts the power by the Crossbow's value minus the
    // Bishop's 30. It is made on a copy, so the loaded squad stays as it was.
    guided.pieceTypeAmount[PieceType::Bishop] -= 1;
    guided.pieceTypeAmount[PieceType::Crossbow] += 1;
    EXPECT_LE(EditorPower(data, guided), limit);
    // The AI replacing special pieces needs room above the standard squad.
    EXPECT_GT(limit, EditorPower(data, data.aiStandardStock));
}

TEST(DefaultBalance, TheServiceSwitchesLetThePlayerIn) {
    GameData data;
    LoadDefaults(data);
    Table table;
    // The tables are read again and given to the converters directly, because the switches checked
    // here come back as their return values.
    ASSERT_EQ(ReadTableFile(SourceAssets() / kBeforeBackendTableFile, table), std::nullopt);
    int startRate = 0;
    ProgressData progress;
    auto before =
        ConvertTableToParametersBeforeBackendLoader(table, AppVersion(), startRate, progress);
    EXPECT_EQ(before.showMaintenanceNotice, false);
    EXPECT_EQ(before.showUpdateNotice, false);
    EXPECT_TRUE(before.raiseStartDataChecked);

    ASSERT_EQ(ReadTableFile(SourceAssets() / kOtherParametersTableFile, table), std::nullopt);
    auto other =
        ConvertTableToOtherParameters(table, data.allPieceTypeParameters, data.gamePlayParameters);
    EXPECT_TRUE(other.enablePlayButton);
    EXPECT_FALSE(other.buildID->empty());

    ASSERT_EQ(ReadTableFile(SourceAssets() / kAfterBackendTableFile, table), std::nullopt);
    auto after = ConvertTableToParametersAfterBackendLoader(table, data.userData);
    EXPECT_TRUE(after.completed);
    EXPECT_FALSE(after.battlePassDate->empty());
    EXPECT_FALSE(after.testerBuildID.has_value());
}

TEST(DefaultBalance, NamesCodesAndFriendsAreUsable) {
    GameData data;
    LoadDefaults(data);
    EXPECT_GE(data.aiNames.aiNames.size(), 10u);
    for (const auto& [name, rating] : data.aiNames.aiNames) {
        EXPECT_FALSE(name.empty());
        EXPECT_GT(rating, 0);
        EXPECT_LE(rating, data.gamePlayParameters.rateLimit);
    }
    // A friend must also be listed in aiNames, which is where the rating belonging to a name is
    // kept.
    for (const std::string& name : data.aiFriends.aiFriends)
        EXPECT_TRUE(data.aiNames.aiNames.contains(name)) << name;
    EXPECT_FALSE(data.affiliateCodes.affiliateCodes.empty());
    for (const std::string& code : data.affiliateCodes.affiliateCodes)
        EXPECT_FALSE(code.empty());
}

TEST(DefaultBalance, ABrokenDefaultTableIsNamedWithItsRow) {
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    // Row and column numbers in the messages count from 0, so the heading is row 0. In the first
    // case the final line feed adds a row 2 with one empty cell, hence "row 2: column 1 is
    // missing". In the fourth, row 4 is "vol,6,0" and its column 2 is the 0.
    const Case cases[] = {
        {kAINamesTableFile, "Name,Rating\nAmara,1300\n",
         "balance/ai_names.csv: row 2: column 1 is missing"},
        {kPiecesTableFile, "Piece,Number,Value,Rareness\nPawn,1,10,1",
         "balance/pieces.csv: (table): the kind Knight has no row"},
        {kRarenessTableFile, "h\nCommon,1,70,40,10\nRare,2,25,150,30",
         "balance/rareness.csv: (table): the class Epic has no row"},
        {kBeforeBackendTableFile, "h\nstate,1\nrate,1000\ndev,350\nvol,6,0\nversion,1",
         "balance/before_backend.csv: row 4: column 2 must not be 0"},
        {kAfterBackendTableFile, "h\nseason,1",
         "balance/after_backend.csv: row 2: the row is missing"},
    };
    for (const Case& c : cases) {
        TempAssets assets;
        assets.Write(c.file, c.text);
        GameData data;
        // Loading the JSON content succeeds even with a broken table in place; the table is
        // reported only when the defaults are applied.
        ASSERT_EQ(LoadGameData(assets.dir(), data), std::nullopt);
        EXPECT_EQ(ApplyDefaultBalanceTables(assets.dir(), data), std::string(c.message));
    }
    TempAssets assets;
    assets.Remove(kRarenessTableFile);
    GameData data;
    ASSERT_EQ(LoadGameData(assets.dir(), data), std::nullopt);
    EXPECT_EQ(ApplyDefaultBalanceTables(assets.dir(), data),
              "balance/rareness.csv: (file): cannot be read");
}

TEST(DefaultBalance, APiecesTableFromAnyFileChangesOnlyTheKindsItNames) {
    GameData data;
    LoadDefaults(data);
    TempAssets assets;
    const auto file = assets.dir() / "my_pieces.csv";
    // Unlike the default pieces table, which must have a row for each kind, this one may name just
    // a few. The last row has no line feed after it, as that would add another row.
    assets.Write("my_pieces.csv",
                 "Piece,Number,Value,Rareness\r\nKnight,2,33,2\r\nDragon,35,150,3");
    ASSERT_EQ(ApplyPiecesTableFile(file, data.allPieceTypeParameters), std::nullopt);
    EXPECT_EQ(Value(data, PieceType::Knight), 33);
    EXPECT_EQ(data.allPieceTypeParameters.piecesParameters.get(PieceType::Knight)->rarenessType,
              RarenessType::Rare);
    EXPECT_EQ(Value(data, PieceType::Dragon), 150);
    // The Bishop is not in the file and keeps its default 30.
    EXPECT_EQ(Value(data, PieceType::Bishop), 30);

    // Rows take effect one by one. The first sets the Bishop to 31 and the second fails on "x",
    // yet the 31 stays, so a caller must not expect unchanged parameters after an error.
    assets.Write("my_pieces.csv", "h\nBishop,3,31,1\nBishop,3,x,1");
    EXPECT_EQ(ApplyPiecesTableFile(file, data.allPieceTypeParameters),
              file.string() + ": row 2: column 2 is not a whole number: \"x\"");
    EXPECT_EQ(Value(data, PieceType::Bishop), 31);
    EXPECT_EQ(ApplyPiecesTableFile(assets.dir() / "none.csv", data.allPieceTypeParameters),
              (assets.dir() / "none.csv").string() + ": (file): cannot be read");
}

TEST(CheckBalanceAgainstContent, RefusesValuesThatBreakTheGame) {
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*breakIt)(GameData&);
        const char* message;
    };
    // The first case sets the limit one below the default squad's 390, which shows that a squad
    // may use the limit exactly.
    const Case cases[] = {
        {[](GameData& d) { d.allPieceTypeParameters.maxSquadPower = 389; },
         "balance/other_parameters.csv: maxSquadPower: 389 is below the power 390 of the "
         "default squad"},
        {[](GameData& d) {
             // The King must weigh enough that a side which lost it falls below -1000. The shipped
             // 10000 does that, 2000 does not.
             d.allPieceTypeParameters.piecesParameters[PieceType::King].value = 2000;
         },
         "balance/pieces.csv: King: the value 2000 does not bring a side without its King below "
         "-1000"},
        {[](GameData& d) {
             // Moving the Epic kinds to Rare leaves a class that could still be drawn, as its
             // probability is above 0, but has nothing to give.
             for (auto& [kind, p] : d.allPieceTypeParameters.piecesParameters)
                 if (p.rarenessType == RarenessType::Epic)
                     p.rarenessType = RarenessType::Rare;
         },
         "balance/pieces.csv: Epic: no drawable kind has this class, but its probability is above "
         "0"},
        {[](GameData& d) {
             for (auto& [r, p] : d.allRarenessTypeParameters.allRarenessTypeParameters)
                 p.probability = 0;
         },
         "balance/rareness.csv: probability: the weights add up to 0"},
    };
    for (const Case& c : cases) {
        GameData data;
        LoadDefaults(data);
        c.breakIt(data);
        EXPECT_EQ(CheckBalanceAgainstContent(data), std::string(c.message));
    }
    // Counterpart of the Epic case: an empty class is accepted once its probability is 0, because
    // it can no longer be drawn. The weights of Common and Rare keep the sum above 0.
    GameData data;
    LoadDefaults(data);
    for (auto& [kind, p] : data.allPieceTypeParameters.piecesParameters)
        if (p.rarenessType == RarenessType::Epic)
            p.rarenessType = RarenessType::Rare;
    data.allRarenessTypeParameters.allRarenessTypeParameters[RarenessType::Epic].probability = 0;
    EXPECT_EQ(CheckBalanceAgainstContent(data), std::nullopt);
}

}  // namespace
}  // namespace chess
