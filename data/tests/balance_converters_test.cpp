/*
 * Checks the converters that apply balance tables, given as comma-separated text, to the game's
 * records. Each test builds a small table with GetTable, runs one converter on prepared records,
 * and compares both the returned result and the records. Row 0 is a header, so the reported row
 * numbers count data rows from 1. The failing cases pin down a shared rule: a converter stops at
 * the first bad row, reports its number and keeps what the earlier rows set.
 */
#include "data/balance_converters.h"

#include <gtest/gtest.h>

namespace chess {
namespace {

// ---- before table ---------------------------------------------------------------------

struct BeforeRun {
    BeforeBackendResult result;
    // No table here holds -1, so finding it afterwards shows that the start rate was not written.
    int startRate = -1;
    ProgressData progress;
};

// Runs the converter on fresh records. The default app version 12 equals the lowest version in the
// first test's table, so no update notice is due there.
BeforeRun RunBefore(std::string_view text, int appVersion = 12) {
    BeforeRun run;
    run.result = ConvertTableToParametersBeforeBackendLoader(GetTable(text), appVersion,
                                                             run.startRate, run.progress);
    return run;
}

TEST(BeforeTable, AppliesEveryRowAndRaisesStartDataChecked) {
    auto run = RunBefore("h,v\nstate,1\nrate,1000\ndev,350\nvol,6,100\nversion,12");
    EXPECT_TRUE(run.result.completed);
    EXPECT_TRUE(run.result.raiseStartDataChecked);
    // The notices are optionals: comparing with false demands that the row was read and called for
    // no notice, since an unset value would not be equal.
    EXPECT_EQ(run.result.showMaintenanceNotice, false);
    EXPECT_EQ(run.result.showUpdateNotice, false);
    EXPECT_EQ(run.startRate, 1000);
    EXPECT_EQ(run.progress.extraRatingInfo.ratingDeviation, 350.0);
    // Volatility is the quotient of the row's two numbers, 6 / 100, so it is compared with a
    // rounding tolerance.
    EXPECT_DOUBLE_EQ(run.progress.extraRatingInfo.volatility, 0.06);
}

TEST(BeforeTable, MaintenanceZeroShowsTheNoticeAndStillStartsTheSignIn) {
    auto run = RunBefore("h\nstate,0\nrate,1000\ndev,350\nvol,6,100\nversion,1");
    EXPECT_EQ(run.result.showMaintenanceNotice, true);
    EXPECT_TRUE(run.result.completed);
    EXPECT_TRUE(run.result.raiseStartDataChecked);
}

TEST(BeforeTable, UpdateNoticeShownOnlyWhenTheAppIsBelowTheLowestVersion) {
    struct Case {
        const char* lowest;
        bool shown;
    };
    // With the app at 12, a lowest version of 12 is still enough and 13 is not. The last case
    // shows that a leading space and a trailing carriage return do not spoil the number.
    for (const Case& c :
         {Case{"12", false}, Case{"13", true}, Case{"11", false}, Case{" 13\r", true}}) {
        auto run = RunBefore(std::string("h\ns,1\nr,1\nd,1\nv,6,100\nversion,") + c.lowest, 12);
        EXPECT_TRUE(run.result.completed) << c.lowest;
        EXPECT_EQ(run.result.showUpdateNotice, c.shown) << c.lowest;
    }
}

TEST(BeforeTable, StopsAtTheFirstBadRowKeepingWhatWasSet) {
    struct Case {
        const char* text;
        size_t row;
        int startRate;
        bool maintenanceRead;
    };
    // A table cut short stops at the row it lacks: the header alone gives 1, and a table without
    // its version row gives 5. A startRate of -1 means that row 2 was not applied, and
    // maintenanceRead is true once row 1 was. Decimals such as 3.5 are refused, and so is a
    // volatility whose divisor is missing or 0.
    const Case cases[] = {
        {"h", 1, -1, false},
        {"h\nstate", 1, -1, false},  // no value cell
        {"h\nstate,1\nrate,abc\ndev,350\nvol,6,100\nversion,1", 2, -1, true},
        {"h\nstate,1\nrate,900\ndev,3.5\nvol,6,100\nversion,1", 3, 900, true},
        {"h\nstate,1\nrate,900\ndev,350\nvol,6\nversion,1", 4, 900, true},
        {"h\nstate,1\nrate,900\ndev,350\nvol,6,0\nversion,1", 4, 900, true},
        {"h\nstate,1\nrate,900\ndev,350\nvol,6,100", 5, 900, true},
    };
    for (const Case& c : cases) {
        auto run = RunBefore(c.text);
        EXPECT_FALSE(run.result.completed) << c.text;
        EXPECT_FALSE(run.result.raiseStartDataChecked) << c.text;
        EXPECT_EQ(run.result.stoppedAtRow, c.row) << c.text;
        EXPECT_EQ(run.startRate, c.startRate) << c.text;
        EXPECT_EQ(run.result.showMaintenanceNotice.has_value(), c.maintenanceRead) << c.text;
        // The version row comes last, so a stop at or before it leaves this notice unset.
        EXPECT_FALSE(run.result.showUpdateNotice.has_value()) << c.text;
        EXPECT_FALSE(run.result.failure.empty());
    }
    // A bad last row does not undo the deviation from row 3. The message counts columns from 0, so
    // the second cell is column 1.
    auto partial = RunBefore("h\nstate,1\nrate,900\ndev,350\nvol,6,100\nversion,x");
    EXPECT_EQ(partial.progress.extraRatingInfo.ratingDeviation, 350.0);
    EXPECT_EQ(partial.result.failure, "row 5: column 1 is not a whole number: \"x\"");
}

// ---- AI names -------------------------------------------------------------------------

TEST(AINamesTable, ReplacesTheMapInRowOrder) {
    AINames names;
    names.aiNames["Old"] = 5;
    auto result = ConvertTableToAINames(GetTable("Name,Rate\n Zed ,1200\r\nAnn,900"), names);
    EXPECT_TRUE(result.completed);
    ASSERT_EQ(names.aiNames.size(), 2u);
    // The map iterates in insertion order, so the first entry shows both the row order and that
    // the spaces around the name were trimmed.
    EXPECT_EQ(names.aiNames.begin()->first, "Zed");
    EXPECT_EQ(*names.aiNames.get("Zed"), 1200);
    EXPECT_EQ(*names.aiNames.get("Ann"), 900);
    EXPECT_FALSE(names.aiNames.contains("Old"));
}

TEST(AINamesTable, StopsAtABadRowLeavingOnlyTheRowsBefore) {
    struct Case {
        const char* text;
        size_t row;
        size_t kept;
    };
    const Case cases[] = {
        {"h\nA,1\nB,2\n", 3, 2},        // trailing line feed: empty last row
        {"h\nA,1\nA,2\nC,3", 2, 1},     // repeated name
        {"h\nA,1\nB,many\nC,3", 2, 1},  // text for a number
        {"h\nA\nB,2", 1, 0},            // missing cell
    };
    for (const Case& c : cases) {
        AINames names;
        names.aiNames["Old"] = 5;
        auto result = ConvertTableToAINames(GetTable(c.text), names);
        EXPECT_FALSE(result.completed) << c.text;
        EXPECT_EQ(result.stoppedAtRow, c.row) << c.text;
        // Rows after the bad one are not applied: with the repeated name, A stays and C is not
        // reached, which leaves one entry. The earlier contents are gone even when row 1 is the
        // bad one.
        EXPECT_EQ(names.aiNames.size(), c.kept) << c.text;
        EXPECT_FALSE(names.aiNames.contains("Old"));
    }
}

// ---- pieces ---------------------------------------------------------------------------

AllPieceTypeParameters SomePieces() {
    // Only four kinds get entries, so a row naming Bishop meets a kind that the converter cannot
    // fill in.
    AllPieceTypeParameters all;
    for (PieceType kind : {PieceType::Pawn, PieceType::Knight, PieceType::Queen, PieceType::King})
        all.piecesParameters[kind].pieceNameKey = std::string(ToName(kind));
    // These differ from the defaults 0 and Common, so an untouched queen can be told from a reset
    // one.
    all.piecesParameters[PieceType::Queen].value = 77;
    all.piecesParameters[PieceType::Queen].rarenessType = RarenessType::Epic;
    return all;
}

TEST(PiecesTable, SetsValueAndRarenessAndKeepsKindsNotNamed) {
    AllPieceTypeParameters all = SomePieces();
    auto result = ConvertTableToPiecesBalance(
        GetTable(
            "Piece,Number,Value,Rareness\nPawn,1,10,1\nKnight , 2 , 30 , 2 \r\nKing,6,10000,1"),
        all);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(all.piecesParameters[PieceType::Pawn].value, 10);
    EXPECT_EQ(all.piecesParameters[PieceType::Knight].value, 30);
    // Rareness is a number in the table, and 2 means Rare. This row also has spaces around its
    // cells and a carriage return at its end, which must not matter.
    EXPECT_EQ(all.piecesParameters[PieceType::Knight].rarenessType, RarenessType::Rare);
    EXPECT_EQ(all.piecesParameters[PieceType::King].value, 10000);
    EXPECT_EQ(all.piecesParameters[PieceType::Queen].value, 77);
    EXPECT_EQ(all.piecesParameters[PieceType::Queen].rarenessType, RarenessType::Epic);
    // The converter writes only the balance fields of an entry; the name key set by SomePieces
    // survives.
    EXPECT_EQ(all.piecesParameters[PieceType::Knight].pieceNameKey, "Knight");
}

TEST(PiecesTable, TakesValuesUpTo100000AndNamesTheRowOfOneAbove) {
    AllPieceTypeParameters all = SomePieces();
    auto result = ConvertTableToPiecesBalance(
        GetTable("h\nPawn,1,0,1\nKnight,2,100000,3\nQueen,5,100001,1"), all);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.stoppedAtRow, 3u);
    EXPECT_EQ(result.failure, "row 3: the value 100001 lies outside 0 to 100000");
    // Both bounds are included: 0 and 100000 are applied, while 100001 stops the table and the
    // queen keeps 77.
    EXPECT_EQ(all.piecesParameters[PieceType::Pawn].value, 0);
    EXPECT_EQ(all.piecesParameters[PieceType::Knight].value, 100000);
    EXPECT_EQ(all.piecesParameters[PieceType::Queen].value, 77);
}

TEST(PiecesTable, StopsAtTheFirstBadRowAfterApplyingTheRowsBefore) {
    struct Case {
        const char* lastRow;
        const char* why;
    };
    const Case cases[] = {
        {"", "the empty row of a trailing line feed"},
        {"Bishop,3,30,1", "a kind without an entry"},
        {"Neither,0,0,1", "Neither has no entry"},
        {"Wizard,36,50,1", "no such kind"},
        {"Knight,2,30,4", "no such rareness"},
        {"Knight,2,30", "missing cell"},
        {"Knight,2,thirty,1", "text for a number"},
        {"Knight,2,100001,1", "a value above 100000"},
        {"Knight,2,-1,1", "a negative value"},
        {"Knight,2,2000000000,1", "a value whose board sum overflows 32 bits"},
        {"Knight,2,30,0", "a rareness number below the three classes"},
    };
    for (const Case& c : cases) {
        AllPieceTypeParameters all = SomePieces();
        // The bad row sits between two good ones as row 2: the pawn's 10 shows that the row before
        // was applied, and the king's 0 that the row after was not.
        std::string text = std::string("h\nPawn,1,10,1\n") + c.lastRow + "\nKing,6,10000,1";
        auto result = ConvertTableToPiecesBalance(GetTable(text), all);
        EXPECT_FALSE(result.completed) << c.why;
        EXPECT_EQ(result.stoppedAtRow, 2u) << c.why;
        EXPECT_EQ(all.piecesParameters[PieceType::Pawn].value, 10) << c.why;
        // Several bad rows name the knight. In Knight,2,30,4 the value cell is fine and only the
        // rareness is wrong, yet the value stays 0, so a row must be checked whole before its
        // value is written.
        EXPECT_EQ(all.piecesParameters[PieceType::Knight].value, 0) << c.why;
        EXPECT_EQ(all.piecesParameters[PieceType::King].value, 0) << c.why;
    }
}

// ---- rareness -------------------------------------------------------------------------

AllRarenessTypeParameters ThreeClasses() {
    AllRarenessTypeParameters all;
    // Each class starts with zeros, so a probability of 0 afterwards shows that its row was not
    // applied.
    for (RarenessType r : {RarenessType::Common, RarenessType::Rare, RarenessType::Epic})
        all.allRarenessTypeParameters[r] = {};
    return all;
}

TEST(RarenessTable, FillsProbabilityCostAndDustInColumnOrder) {
    AllRarenessTypeParameters all = ThreeClasses();
    auto result =
        ConvertTableToRarenessBalance(GetTable("h\nCommon,1,70,40,10\nEpic,3,5,600,120"), all);
    EXPECT_TRUE(result.completed);
    // The table gives probability, cost and dust, while the struct lists them the other way round,
    // so 70,40,10 becomes {10, 40, 70}.
    EXPECT_EQ(all.allRarenessTypeParameters[RarenessType::Common],
              (RarenessTypeParameters{10, 40, 70}));
    EXPECT_EQ(all.allRarenessTypeParameters[RarenessType::Epic],
              (RarenessTypeParameters{120, 600, 5}));
    EXPECT_EQ(all.allRarenessTypeParameters[RarenessType::Rare], RarenessTypeParameters{});
}

TEST(RarenessTable, StopsAtABadRow) {
    for (const char* bad : {"", "Mythic,4,1,1,1", "Rare,2,25,150", "Rare,2,x,150,30"}) {
        AllRarenessTypeParameters all = ThreeClasses();
        auto result = ConvertTableToRarenessBalance(
            GetTable(std::string("h\nCommon,1,70,40,10\n") + bad + "\nEpic,3,5,600,120"), all);
        EXPECT_FALSE(result.completed) << bad;
        EXPECT_EQ(result.stoppedAtRow, 2u) << bad;
        EXPECT_EQ(all.allRarenessTypeParameters[RarenessType::Common].probability, 70) << bad;
        EXPECT_EQ(all.allRarenessTypeParameters[RarenessType::Epic].probability, 0) << bad;
    }
}

// ---- other parameters -----------------------------------------------------------------

TEST(OtherParametersTable, SetsTheLimitsAndEnablesThePlayButton) {
    struct Case {
        const char* playSwitch;
        MultiplayerMode mode;
    };
    // Only a cell that is exactly 0 after trimming picks the local game against the AI. The cell
    // is not judged as a number: 00 gives the global client.
    for (const Case& c :
         {Case{"0", MultiplayerMode::LocalvsAI}, Case{" 0\r", MultiplayerMode::LocalvsAI},
          Case{"1", MultiplayerMode::GlobalClient}, Case{"", MultiplayerMode::GlobalClient},
          Case{"00", MultiplayerMode::GlobalClient}}) {
        AllPieceTypeParameters pieces;
        GamePlayParameters play;
        auto result = ConvertTableToOtherParameters(
            GetTable(std::string("h\nplay,") + c.playSwitch +
                     "\nbuild, main-7 \nking,10000\nmax,450\nlimit,3000"),
            pieces, play);
        EXPECT_TRUE(result.completed) << c.playSwitch;
        EXPECT_TRUE(result.enablePlayButton);
        EXPECT_EQ(result.multiplayerMode, c.mode) << c.playSwitch;
        EXPECT_EQ(result.buildID, "main-7");
        EXPECT_EQ(pieces.visualKingValue, 10000);
        EXPECT_EQ(pieces.maxSquadPower, 450);
        EXPECT_EQ(play.rateLimit, 3000);
    }
}

TEST(OtherParametersTable, ABadRowLeavesThePlayButtonDisabled) {
    AllPieceTypeParameters pieces;
    GamePlayParameters play;
    auto result = ConvertTableToOtherParameters(
        GetTable("h\nplay,0\nbuild,b\nking,10000\nmax,lots\nlimit,3000"), pieces, play);
    EXPECT_FALSE(result.completed);
    // The button needs the whole table, although rows 1 to 3 had already taken effect when row 4
    // stopped it.
    EXPECT_FALSE(result.enablePlayButton);
    EXPECT_EQ(result.stoppedAtRow, 4u);
    EXPECT_EQ(result.multiplayerMode, MultiplayerMode::LocalvsAI);
    EXPECT_EQ(result.buildID, "b");
    EXPECT_EQ(pieces.visualKingValue, 10000);
    EXPECT_EQ(pieces.maxSquadPower, 0);
    // The limit is in row 5, after the stop, so it keeps its default 0.
    EXPECT_EQ(play.rateLimit, 0);

    // Row 2 has no value cell here, so row 1 still sets the mode but no build id is handed over.
    auto noBuild = ConvertTableToOtherParameters(GetTable("h\nplay,1\nbuild"), pieces, play);
    EXPECT_EQ(noBuild.stoppedAtRow, 2u);
    EXPECT_FALSE(noBuild.buildID.has_value());
    EXPECT_EQ(noBuild.multiplayerMode, MultiplayerMode::GlobalClient);
}

// ---- referral codes -------------------------------------------------------------------

TEST(AffiliateCodesTable, ReplacesTheListWithColumnZeroOfEveryRow) {
    struct Case {
        const char* text;
        std::vector<std::string> codes;
    };
    // Cells after the first are ignored and the code is trimmed, so the second row of the first
    // case gives FRIENDS. A table with only its header is complete and leaves no codes.
    const Case cases[] = {
        {"Code\nWELCOME\n FRIENDS ,ignored\r\nCLUB", {"WELCOME", "FRIENDS", "CLUB"}},
        {"Code\nWELCOME\n", {"WELCOME", ""}},  // a trailing line feed adds an empty code
        {"Code", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        AffiliateCodes codes;
        codes.affiliateCodes = {"OLD"};
        auto result = ConvertTableToAffiliateCodes(GetTable(c.text), codes);
        EXPECT_TRUE(result.completed) << c.text;
        EXPECT_EQ(codes.affiliateCodes, c.codes) << c.text;
    }
}

// ---- after table ----------------------------------------------------------------------

TEST(AfterTable, GivesTheSeasonAndShopTextsAndSwitchesOnlyTheExactTester) {
    struct Case {
        const char* displayName;
        bool switched;
    };
    // The match is exact on the player's side: another case or a trailing space in the display
    // name is enough to miss, even though the table's own cells are trimmed.
    for (const Case& c : {Case{"QA Tester", true}, Case{"qa tester", false},
                          Case{"QA Tester ", false}, Case{"", false}, Case{"Someone", false}}) {
        UserData user;
        user.displayName = c.displayName;
        // The text ends in a line feed, which adds a row after the name; the converter needs only
        // rows 1 to 4 and still completes.
        auto result = ConvertTableToParametersAfterBackendLoader(
            GetTable("h\nseason, 2026-1 \r\nshop,Season 1\nbuild,tester-build\nname,QA Tester\r\n"),
            user);
        EXPECT_TRUE(result.completed) << c.displayName;
        EXPECT_EQ(result.battlePassDate, "2026-1");
        EXPECT_EQ(result.shopBattlePassDateText, "Season 1");
        EXPECT_EQ(result.testerBuildID.has_value(), c.switched) << c.displayName;
        if (c.switched) {
            EXPECT_EQ(result.testerBuildID, "tester-build");
        }
    }
}

TEST(AfterTable, AnEmptyTesterNameSwitchesNobody) {
    // The display name and the tester cell are both empty and so would compare equal. The
    // converter has to rule that out, or a player whose name is not known yet would get the tester
    // build.
    UserData user;  // no display name yet
    auto result = ConvertTableToParametersAfterBackendLoader(
        GetTable("h\nseason,s\nshop,t\nbuild,tester\nname,"), user);
    EXPECT_TRUE(result.completed);
    EXPECT_FALSE(result.testerBuildID.has_value());
}

TEST(AfterTable, StopsAtAMissingRowAfterHandingOverTheSeason) {
    UserData user;
    user.displayName = "QA";
    auto result = ConvertTableToParametersAfterBackendLoader(
        GetTable("h\nseason,s2\nshop\nbuild,tester\nname,QA"), user);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.stoppedAtRow, 2u);
    EXPECT_EQ(result.battlePassDate, "s2");
    EXPECT_FALSE(result.shopBattlePassDateText.has_value());
    // The name in the table matches this player, but the stop at row 2 comes before the build and
    // name rows, so there is no switch.
    EXPECT_FALSE(result.testerBuildID.has_value());

    // Row 3 gives a build, but without a name row there is nothing to compare the player with, so
    // the build is held back.
    auto noName = ConvertTableToParametersAfterBackendLoader(
        GetTable("h\nseason,s2\nshop,t\nbuild,tester"), user);
    EXPECT_EQ(noName.stoppedAtRow, 4u);
    EXPECT_FALSE(noName.testerBuildID.has_value());
}

}  // namespace
}  // namespace chess
