// SheetLoader against a real chess-backend serving the balance tables: the load order's
// effects on the records, the screen and matchmaking, the notices, the play switch, the
// after table on startMenu, the error and completion lines, and the store link.
#include "menu/sheet_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "menu/tests/menu_backend.h"
#include "platform/log/log.h"

namespace chess {
namespace {

// StartAndWait waits for this many end lines in the log, so it must equal the number of tables
// converted at start: too low and the assertions run before the last table is applied, too high
// and the wait fails.
constexpr int kConvertedAtStart = 6;  // the before table and the other five

// A test writes the tables it cares about into balance_ before StartAndWait, then compares what
// the loader left in data_ with the values its callbacks recorded here.
class SheetLoaderTest : public ::testing::Test {
  protected:
    // balance_ is declared before backend_, so the folder exists when its path goes onto the
    // backend's command line and is destroyed after the process object.
    SheetLoaderTest() : backend_({"--balance-dir", balance_.Path().string()}) {
        LoadGameDataOrExit(data_);
        settings_.host = backend_.Url();
        settings_.appVersion = 12;
    }

    // The designated initializers here and in Matchmaking must keep the order in which the struct
    // declares its members, or C++ rejects them.
    SheetLoaderScreen Screen() {
        return {
            .showTechnicalMaintenance = [this](bool shown) { maintenance_ = shown; },
            .showUpdateApp = [this](bool shown) { update_ = shown; },
            .enablePlayButton = [this] { ++playEnabled_; },
            .setShopBattlePassDate = [this](const std::string& t) { shopDate_ = t; },
            .playButtonSound = [this] { ++buttonSounds_; },
        };
    }
    // Builds are appended rather than overwritten, because the ordinary build and the tester build
    // both arrive through setBuildID and the tests count the calls.
    SheetLoaderMatchmaking Matchmaking() {
        return {
            .setMultiplayerMode = [this](MultiplayerMode mode) { mode_ = mode; },
            .setBuildID = [this](const std::string& build) { builds_.push_back(build); },
            .checkBattlePassForRefresh = [this](const std::string& d) { season_ = d; },
        };
    }

    // Each converted table logs one line: its completion, or where it stopped.
    size_t Converted() const {
        size_t count = 0;
        // A completion ends its line, while a stop is followed by the row and the reason, so the
        // second pattern is searched for anywhere in the line.
        for (const std::string& line : log_.Lines())
            count += line.ends_with(" complete") || line.find(" stopped at ") != std::string::npos;
        return count;
    }

    // Starts a loader and runs frames until every table of the start has been converted.
    void StartAndWait() {
        // emplace destroys the loader of an earlier round before making the new one, so a test may
        // call this in a loop. It must clear log_ between rounds: six old end lines would satisfy
        // the wait at once.
        loader_.emplace(scheduler_, web_, data_, events_, links_, settings_, Screen(),
                        Matchmaking());
        // Subscribed before Start, so a raise during the start is counted too. The counter is not
        // reset here and adds up over the rounds of a test.
        checked_ = events_.startDataChecked.Subscribe([this] { ++startDataChecked_; });
        loader_->Start();
        ASSERT_TRUE(
            test::RunFramesUntil(scheduler_, [&] { return Converted() >= kConvertedAtStart; }));
    }

    void RaiseStartMenuAndWait() {
        // Taken before the raise, so the wait ends on a new end line although the log still holds
        // those of the start.
        const size_t before = Converted();
        events_.startMenu.Raise();
        ASSERT_TRUE(test::RunFramesUntil(scheduler_, [&] { return Converted() > before; }));
    }

    log::LogCapture log_;
    test::BalanceFolder balance_;
    test::BackendProcess backend_;
    GameData data_;
    RealClock clock_;
    Scheduler scheduler_{clock_};
    WebGetter web_{scheduler_, 5};
    AppEvents events_;
    LinkOpener links_;
    SheetLoaderSettings settings_;
    // Made only in StartAndWait, once the test has prepared its data. Declared after the
    // scheduler, data and events it is given, so it is destroyed before them.
    std::optional<SheetLoader> loader_;
    net::Subscription checked_;

    // An empty optional means the callback never came, which the tests tell apart from a call with
    // false.
    std::optional<bool> maintenance_, update_;
    int playEnabled_ = 0, buttonSounds_ = 0, startDataChecked_ = 0;
    std::optional<std::string> shopDate_, season_;
    std::optional<MultiplayerMode> mode_;
    std::vector<std::string> builds_;
};

TEST_F(SheetLoaderTest, TheShippedTablesApplyWholeAndTheAfterTableWaitsForStartMenu) {
    // Emptied first, so the values checked below can only come from the tables and not from
    // LoadGameDataOrExit.
    data_.aiNames.aiNames.clear();
    data_.allPieceTypeParameters.maxSquadPower = 0;
    // Traced through the checks below: play 0 selects LocalvsAI, build reaches setBuildID as
    // main-7, max becomes maxSquadPower 450 and limit becomes rateLimit 3000.
    balance_.Write("other_parameters", "h\nplay,0\nbuild,main-7\nking,10000\nmax,450\nlimit,3000");
    StartAndWait();
    for (const char* name :
         {"ConvertTableToParametersBeforeBackendLoader complete", "ConvertTableToAINames complete",
          "ConvertTableToPiecesBalance complete", "ConvertTableToRarenessBalance complete",
          "ConvertTableToOtherParameters complete", "ConvertTableToAffiliateCodes complete"})
        EXPECT_TRUE(log_.Contains(name)) << name;
    EXPECT_EQ(startDataChecked_, 1);
    EXPECT_EQ(maintenance_, false);
    EXPECT_EQ(update_, false);
    EXPECT_EQ(playEnabled_, 1);
    EXPECT_EQ(mode_, MultiplayerMode::LocalvsAI);
    EXPECT_EQ(builds_, std::vector<std::string>{"main-7"});
    EXPECT_FALSE(data_.aiNames.aiNames.empty());
    EXPECT_EQ(data_.allPieceTypeParameters.maxSquadPower, 450);
    EXPECT_EQ(data_.gamePlayParameters.rateLimit, 3000);
    EXPECT_EQ(data_.startRate, 1000);
    EXPECT_DOUBLE_EQ(data_.newPlayerProgressData.extraRatingInfo.volatility, 0.06);
    // Checked before the raise: the season is still unset here and set afterwards, which ties the
    // after table to startMenu.
    EXPECT_FALSE(log_.Contains("ConvertTableToParametersAfterBackendLoader complete"));
    EXPECT_FALSE(season_);

    RaiseStartMenuAndWait();
    EXPECT_TRUE(log_.Contains("ConvertTableToParametersAfterBackendLoader complete"));
    EXPECT_EQ(season_, "2026-1");
    EXPECT_EQ(shopDate_, "Season 1: January to March 2026");
    EXPECT_EQ(builds_.size(), 1u);  // the shipped tester name is empty: nobody is switched
}

TEST_F(SheetLoaderTest, MaintenanceZeroShowsTheNoticeAndStillStartsTheSignIn) {
    // Only state is out of the ordinary here. The lowest version 1 lies below the app's 12, so the
    // update notice plays no part.
    balance_.Write("before_backend", "h\nstate,0\nrate,1000\ndev,350\nvol,6,100\nversion,1");
    StartAndWait();
    EXPECT_EQ(maintenance_, true);
    EXPECT_EQ(startDataChecked_, 1);
}

TEST_F(SheetLoaderTest, TheUpdateNoticeShowsOnlyBelowTheLowestVersion) {
    // The app's version is 12. A lowest version of 12 shows nothing, since an equal version is
    // enough, and 13 shows the notice.
    for (const auto& [lowest, shown] : {std::pair{"12", false}, std::pair{"13", true}}) {
        // Without these two resets the second round would end its wait on old log lines and could
        // pass on the first round's update_.
        log_.Clear();
        update_.reset();
        balance_.Write("before_backend",
                       std::string("h\nstate,1\nrate,1000\ndev,350\nvol,6,100\nversion,") + lowest);
        StartAndWait();
        EXPECT_EQ(update_, shown) << lowest;
    }
    // One raise for each of the two starts: the update notice does not hold back the sign-in
    // either.
    EXPECT_EQ(startDataChecked_, 2);
}

TEST_F(SheetLoaderTest, CellsReadTrimmedOfSpacesAndCarriageReturns) {
    // Rows end in a carriage return and line feed, and some cells carry spaces or a tab. Trimmed,
    // " 0 " reads as 0 and "  main-7" with its tab and carriage return as main-7.
    balance_.Write("other_parameters",
                   "h\r\nplay, 0 \r\nbuild,  main-7\t\r\nking, 9000\r\nmax,450 \r\nlimit,3000\r\n");
    StartAndWait();
    EXPECT_EQ(mode_, MultiplayerMode::LocalvsAI);
    EXPECT_EQ(builds_, std::vector<std::string>{"main-7"});
    EXPECT_EQ(data_.allPieceTypeParameters.visualKingValue, 9000);
    // The final line feed leaves a last row the key-value table never reads.
    EXPECT_EQ(playEnabled_, 1);
}

TEST_F(SheetLoaderTest, AFinalLineFeedStopsTheListTablesAfterTheirRealRows) {
    // The header is row 0, Ann row 1 and Bo row 2, so the final line feed leaves an empty row 3.
    // It has a column 0 but no column 1, hence the wording of the stop line expected below.
    balance_.Write("ai_names", "Name,Rate\nAnn,900\nBo,950\n");
    balance_.Write("affiliate_codes", "Code\nCLUB\n");
    balance_.Write("pieces", "h\n Pawn , 1 , 11 , 1 \n");
    StartAndWait();
    ASSERT_EQ(data_.aiNames.aiNames.size(), 2u);
    EXPECT_EQ(*data_.aiNames.aiNames.get("Bo"), 950);
    EXPECT_FALSE(log_.Contains("ConvertTableToAINames complete"));
    EXPECT_TRUE(log_.Contains("ConvertTableToAINames stopped at row 3: column 1 is missing"));
    // This table needs column 0 alone, which the empty last row does have, so that row counts as
    // an empty code and the table completes.
    EXPECT_EQ(data_.affiliateCodes.affiliateCodes, (std::vector<std::string>{"CLUB", ""}));
    EXPECT_TRUE(log_.Contains("ConvertTableToAffiliateCodes complete"));
    // Rows are applied as they are read: the pawn keeps its 11 although the table stops after it.
    EXPECT_EQ(data_.allPieceTypeParameters.piecesParameters.get(PieceType::Pawn)->value, 11);
    EXPECT_FALSE(log_.Contains("ConvertTableToPiecesBalance complete"));
}

TEST_F(SheetLoaderTest, APiecesTableThatOmitsAKindLeavesItAsItWas) {
    // The reference is read again after the load, which relies on the loader changing the records
    // in place.
    PieceTypeParameters& queen =
        *data_.allPieceTypeParameters.piecesParameters.get(PieceType::Queen);
    // Marker values: a reset of the kinds absent from the table would change them.
    queen.value = 123;
    queen.rarenessType = RarenessType::Epic;
    balance_.Write("pieces", "h\nPawn,1,12,1\nRook,4,55,2");
    StartAndWait();
    EXPECT_TRUE(log_.Contains("ConvertTableToPiecesBalance complete"));
    EXPECT_EQ(data_.allPieceTypeParameters.piecesParameters.get(PieceType::Rook)->value, 55);
    EXPECT_EQ(queen.value, 123);
    EXPECT_EQ(queen.rarenessType, RarenessType::Epic);
}

TEST_F(SheetLoaderTest, TheTesterSwitchMovesOnlyTheExactDisplayName) {
    balance_.Write("after_backend", "h\nseason,s\nshop,t\nbuild,tester-build\nname,QA Tester");
    for (const auto& [name, switched] :
         {std::pair{"QA Tester", true}, std::pair{"qa tester", false},
          std::pair{"QA Tester ", false}}) {
        log_.Clear();
        builds_.clear();
        data_.userData.displayName = name;
        StartAndWait();
        // The start has already sent the ordinary build through the same callback, and without
        // this second clear it would count as a switch.
        builds_.clear();
        RaiseStartMenuAndWait();
        EXPECT_EQ(builds_.size(), switched ? 1u : 0u) << name;
        if (switched) {
            EXPECT_EQ(builds_[0], "tester-build");
        }
    }
}

TEST_F(SheetLoaderTest, AnUnreachableHostLogsEachErrorAndTheSignInDoesNotStart) {
    // Points the loader away from the running backend to a loopback port where no server is
    // expected, so its requests fail.
    settings_.host = "http://127.0.0.1:1";
    // An old entry, so the last check can tell a list that was emptied from one that was never
    // touched.
    data_.affiliateCodes.affiliateCodes = {"OLD"};
    StartAndWait();
    for (const char* handler :
         {"LoadDataBeforeBackendLoader Error ", "LoadData ConvertTableToAINames Error ",
          "LoadData ConvertTableToAffiliateCodes Error "}) {
        bool found = false;
        // Only the start of the line is compared, because the reason that follows it depends on
        // the transport.
        for (const std::string& line : log_.Lines())
            found |= line.starts_with(handler);
        EXPECT_TRUE(found) << handler;
    }
    // The empty answer is converted all the same: the before table stops at its first row.
    EXPECT_EQ(startDataChecked_, 0);
    EXPECT_EQ(playEnabled_, 0);
    EXPECT_FALSE(maintenance_);
    EXPECT_TRUE(log_.Contains(
        "ConvertTableToParametersBeforeBackendLoader stopped at row 1: the row is missing"));
    EXPECT_TRUE(data_.affiliateCodes.affiliateCodes.empty());
}

TEST_F(SheetLoaderTest, GoToStorePlaysTheButtonSoundAndOpensTheStoreLink) {
    const std::filesystem::path opened = balance_.Path() / "opened.txt";
    const std::filesystem::path opener = balance_.Path() / "opener.sh";
    // The script writes a temporary file and renames it, so opened.txt appears whole and the wait
    // for it cannot end on a half-written link.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > " << opened.string() << ".tmp && mv "
                          << opened.string() << ".tmp " << opened.string() << "\n";
    chmod(opener.c_str(), 0755);
    // Used in place of links_, so the link goes to the script and not to the desktop's browser.
    LinkOpener links(opener.string());
    settings_.storeLink = "https://store.example/app";
    SheetLoader loader(scheduler_, web_, data_, events_, links, settings_, Screen(), Matchmaking());
    loader.GoToStore();
    EXPECT_EQ(buttonSounds_, 1);
    // The sound is checked at once, but the script runs as a separate process, so its file has to
    // be waited for.
    ASSERT_TRUE(test::RunFramesUntil(scheduler_, [&] { return std::filesystem::exists(opened); }));
    EXPECT_EQ(test::ReadFile(opened), "https://store.example/app");
}

TEST_F(SheetLoaderTest, TheRequestAddressCarriesTheSheetId) {
    // The host ends in a slash, and the address expected below still has just one before
    // spreadsheets.
    settings_.host = "http://tables.example:8080/";
    SheetLoader loader(scheduler_, web_, data_, events_, links_, settings_, Screen(),
                       Matchmaking());
    EXPECT_EQ(loader.TableUrl("pieces"),
              "http://tables.example:8080/spreadsheets/d/pieces/export?format=csv");
}

}  // namespace
}  // namespace chess
