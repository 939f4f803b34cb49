// BackendLoader against a real chess-backend: the new player's texts and statistics, the load
// with its tutorial correction and enter count, the auto-save of what changed, the save when it
// goes away, the one-time profile request, and the texts shared with the match server.
#include "menu/backend_loader.h"

#include <gtest/gtest.h>

#include <optional>

#include "data/main_data_text.h"
#include "data/progress_text.h"
#include "data/saved_texts.h"
#include "menu/tests/menu_backend.h"
#include "platform/log/log.h"

namespace chess {
namespace {

// Two clients talk to one backend process: client_ acts as the player, while server_ holds the
// developer key and reads or writes the same account from outside. The loader under test is
// started by each test itself, and the scheduler runs on a manual clock, so auto-save periods pass
// when a test advances it.
class BackendLoaderTest : public ::testing::Test {
  protected:
    BackendLoaderTest() {
        LoadGameDataOrExit(data_);
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/chess-menu-prefs-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        prefsDir_ = pattern;
        prefs_.emplace(prefsDir_ / "prefs.json");
    }
    ~BackendLoaderTest() override {
        // The loader goes first: it uses the preferences and may still send a marked change as it
        // is destroyed.
        loader_.reset();
        std::filesystem::remove_all(prefsDir_);
    }

    // Waits for a request's answer; answers its error report (empty on success).
    template <typename Start>
    std::string Await(Start start) {
        return test::AwaitAnswer(scheduler_, start);
    }

    bool Run(const std::function<bool()>& done) { return test::RunFramesUntil(scheduler_, done); }
    // Counts lines since the capture began or was last cleared, so waiting for a second occurrence
    // needs count 2.
    bool RunUntilLogged(const std::string& line, size_t count = 1) {
        return Run([&] { return log_.Count(line) >= count; });
    }

    // A failed ASSERT in this helper, as in the other void ones, leaves the helper only; the
    // calling test runs on.
    void SignInByDevice(const std::string& deviceId) {
        ASSERT_EQ(
            Await([&](auto ok, auto fail) { client_.LoginWithDeviceId(deviceId, true, ok, fail); }),
            "");
        // The test signs in directly through the client, so it fills in the account id itself.
        data_.userData.backendId = client_.AccountId();
    }

    // emplace destroys a loader left from an earlier round before making the new one. The counters
    // are not reset here, so a test that starts a second loader clears what it waits on.
    void StartLoader() {
        loader_.emplace(scheduler_, client_, data_, events_, *prefs_);
        loader_->SetEnterCountListener([this](int count) { enterCount_ = count; });
        loaded_ = events_.loginDataLoaded.Subscribe([this] { ++loginDataLoaded_; });
        saved_ = events_.startDataSaved.Subscribe([this] { ++startDataSaved_; });
    }

    // Read through server_, so that tests compare what the backend stored and not what the app
    // holds in memory.
    BackendClient::UserDataMap StoredTexts() {
        return test::StoredUserTexts(scheduler_, server_, client_.AccountId());
    }

    // A statistic the backend does not return is simply absent from the map. The callbacks write
    // to locals by reference, so the wait below must finish before the function returns.
    std::map<std::string, int64_t> StoredStatistics() {
        std::map<std::string, int64_t> out;
        bool done = false;
        server_.ServerGetPlayerStatistics(
            client_.AccountId(), {"Rate", "Wins", "Losses", "EnterCount"},
            [&](const std::vector<StatisticValue>& values) {
                for (const auto& v : values)
                    out[v.name] = v.value;
                done = true;
            },
            [&](const BackendError& e) {
                ADD_FAILURE() << e.GenerateErrorReport();
                // Set on failure too, so the wait ends at once with the reported error.
                done = true;
            });
        EXPECT_TRUE(Run([&] { return done; }));
        return out;
    }

    // Changes the stored texts behind the player's client, as a write of the match server would.
    void ServerWrite(const BackendClient::UserDataMap& texts) {
        ASSERT_EQ(Await([&](auto ok, auto fail) {
                      server_.ServerUpdateUserData(client_.AccountId(), texts, ok, fail);
                  }),
                  "");
    }

    // Stores the new player's data, as the sign-in does for a new account.
    void SaveStartDataAndWait(bool isManualRegister) {
        loader_->SaveStartData(isManualRegister);
        // Waits for both signs, the event and the log line, because tests go on to read the texts
        // and the statistics. Both are running totals: a second call in one test needs them
        // cleared first.
        ASSERT_TRUE(Run([&] { return startDataSaved_ > 0 && log_.Contains("PlayerStatistics"); }));
    }

    void LoadAndWait() {
        // Taken before the request, so an earlier load's line cannot end the wait: on the second
        // load it is 1 and the wait is for 2.
        const size_t before = log_.Count("EnterCount updated");
        loader_->LoadPlayerData();
        ASSERT_TRUE(RunUntilLogged("EnterCount updated", before + 1));
    }

    // The order of the members matters. The backend must run before the clients ask for its Url,
    // the scheduler needs the clock, and destruction goes in reverse, so the loader goes before
    // the clients, data and events it refers to.
    log::LogCapture log_;
    test::BackendProcess backend_;
    GameData data_;
    ManualClock clock_;
    Scheduler scheduler_{clock_};
    BackendClient client_{scheduler_, {backend_.Url(), backend_defaults::kTitleId, {}, 15}};
    BackendClient server_{
        scheduler_,
        {backend_.Url(), backend_defaults::kTitleId, backend_defaults::kDeveloperSecretKey, 15}};
    AppEvents events_;
    std::filesystem::path prefsDir_;
    // Optional because the folder's path is known only in the constructor's body.
    std::optional<Preferences> prefs_;
    std::optional<BackendLoader> loader_;
    net::Subscription loaded_, saved_;
    int loginDataLoaded_ = 0, startDataSaved_ = 0;
    // Empty until the listener is called, which tells a missing report from a reported count of 0.
    std::optional<int> enterCount_;
};

// Runs once for an automatic and once for a manual registration, each with its own device account.
TEST_F(BackendLoaderTest, ANewPlayerGetsTheFiveTextsAndTheFourStatistics) {
    for (const bool manual : {false, true}) {
        SignInByDevice(manual ? "device-manual" : "device-auto");
        // A rate set here must reach the stored statistic, which shows that it is taken from the
        // data and not from a constant.
        data_.startRate = 1111;
        StartLoader();
        SaveStartDataAndWait(manual);
        SavedRecords expected = NewPlayerRecords(data_);
        expected.mainData.isCurrentAccountLinked = manual;
        // Comparing whole maps catches an extra text as well as a missing or different one.
        EXPECT_EQ(StoredTexts(), WriteSavedTexts(expected)) << manual;
        const auto stats = StoredStatistics();
        EXPECT_EQ(stats, (std::map<std::string, int64_t>{
                             {"Rate", 1111}, {"Wins", 0}, {"Losses", 0}, {"EnterCount", 1}}));
        // The live records are filled by the load that follows, not here.
        EXPECT_EQ(loginDataLoaded_, 0);
        // Without this reset and the cleared log, the second round's wait would end at once on the
        // first round's signs.
        startDataSaved_ = 0;
        log_.Clear();
    }
}

// Each case stores a raw stage number, loads, and checks the stage read from it: 4, 5 and 6 become
// TutorialInfo, 7, 22 and 23 become TutorialPassed, and 3 is read as Stage8x8.
TEST_F(BackendLoaderTest, TheLoadCorrectsTheTutorialStageAndCountsTheSignIn) {
    SignInByDevice("device-stages");
    StartLoader();
    SaveStartDataAndWait(false);
    struct Case {
        int stored;
        TutorialStage read;
    };
    // A new player is stored with count 1. A load reports the count it found and stores one more,
    // so the first case sees 1 reported and 2 stored.
    int expectedCount = 1;
    for (const Case& c :
         {Case{7, TutorialStage::TutorialPassed}, Case{6, TutorialStage::TutorialInfo},
          Case{5, TutorialStage::TutorialInfo}, Case{3, TutorialStage::Stage8x8},
          Case{4, TutorialStage::TutorialInfo}, Case{23, TutorialStage::TutorialPassed},
          Case{22, TutorialStage::TutorialPassed}}) {
        // futureMember is a member the app does not know; the known ones beside it must still be
        // read.
        ServerWrite({{"MainData", R"({"tutorialStage":)" + std::to_string(c.stored) +
                                      R"(,"dustAmount":40,"futureMember":[1,{"a":2}]})"}});
        LoadAndWait();
        // LoadAndWait waits for the enter count alone, so the texts get their own wait. The nth
        // load expects n such lines in all.
        ASSERT_TRUE(RunUntilLogged("User Data Loaded", static_cast<size_t>(expectedCount)));
        EXPECT_EQ(data_.mainData.tutorialStage, c.read) << c.stored;
        EXPECT_EQ(data_.mainData.dustAmount, 40);
        EXPECT_EQ(enterCount_, expectedCount) << c.stored;
        ++expectedCount;
        EXPECT_EQ(StoredStatistics()["EnterCount"], expectedCount);
    }
    // Seven cases take the count from 1 to 8, and each raised the event once: 8 - 1 = 7.
    EXPECT_EQ(loginDataLoaded_, expectedCount - 1);
    EXPECT_EQ(data_.userData.rate, data_.startRate);
    EXPECT_EQ(data_.userData.wins, 0);
}

TEST_F(BackendLoaderTest, APlayerWithoutEnterCountGetsOne) {
    SignInByDevice("device-no-count");
    // Writes the texts directly in place of SaveStartData, which would also store the statistics
    // this test needs absent.
    ServerWrite(WriteSavedTexts(NewPlayerRecords(data_)));
    data_.userData.rate = 4321;  // no "Rate" statistic: the field stays
    StartLoader();
    LoadAndWait();
    // The listener gets 0 for the missing statistic, and the load stores 1.
    EXPECT_EQ(enterCount_, 0);
    EXPECT_EQ(StoredStatistics()["EnterCount"], 1);
    EXPECT_EQ(data_.userData.rate, 4321);
}

// One unreadable text rejects the load as a whole: the valid MainData sent beside it is not
// applied either, and loginDataLoaded is not raised.
TEST_F(BackendLoaderTest, AMissingOrUnreadableTextChangesNoRecord) {
    SignInByDevice("device-broken");
    StartLoader();
    SaveStartDataAndWait(false);
    // Values that differ from the stored ones, so that even a partly applied load would show.
    data_.mainData.dustAmount = 777;
    data_.piecesInSquad.pieceTypeAmount.clear();
    // The first text is an array where an object is expected; the second is well-formed but names
    // an unknown kind.
    for (const char* broken : {"[1]", "{\"PieceTypeAmount\":{\"Wizard\":1}}"}) {
        ServerWrite({{"PiecesInSquad", broken}, {"MainData", R"({"dustAmount":5})"}});
        LoadAndWait();
        EXPECT_TRUE(log_.Contains("Error: the saved PiecesInSquad cannot be read")) << broken;
        EXPECT_EQ(data_.mainData.dustAmount, 777);
        EXPECT_TRUE(data_.piecesInSquad.pieceTypeAmount.empty());
        EXPECT_EQ(loginDataLoaded_, 0);
    }
}

TEST_F(BackendLoaderTest, ChangesBetweenTwoChecksAreSentInOneSave) {
    SignInByDevice("device-autosave");
    StartLoader();
    SaveStartDataAndWait(false);
    LoadAndWait();
    // Uses up the immediate check, so that both marks below fall between two checks.
    scheduler_.RunFrame();  // the check at once: nothing is marked
    EXPECT_FALSE(loader_->IsNeedToSave());

    data_.mainData.dustAmount = 5;
    loader_->MarkForSave();
    // A second record changes before the next check; the two marks must still lead to a single
    // save.
    data_.piecesInStock.pieceTypeAmount[PieceType::Rook] = 9;
    loader_->MarkForSave();
    scheduler_.AdvanceBy(clock_, BackendLoader::kAutoSaveSeconds);
    EXPECT_FALSE(loader_->IsNeedToSave());  // cleared when the save is sent
    ASSERT_TRUE(RunUntilLogged("Data Saved "));
    const auto texts = StoredTexts();
    EXPECT_EQ(texts.at("MainData"), WriteSavedTexts(LiveRecords(data_)).at("MainData"));
    EXPECT_EQ(ReadMainDataText(texts.at("MainData"))->dustAmount, 5);

    // Three more checks with nothing marked send nothing; the next mark sends again.
    scheduler_.AdvanceBy(clock_, 3 * BackendLoader::kAutoSaveSeconds);
    data_.mainData.dustAmount = 6;
    loader_->MarkForSave();
    scheduler_.AdvanceBy(clock_, BackendLoader::kAutoSaveSeconds);
    ASSERT_TRUE(RunUntilLogged("Data Saved ", 2));
    // The wait accepts two or more lines; this makes sure there are exactly two.
    EXPECT_EQ(log_.Count("Data Saved "), 2u);
    EXPECT_EQ(ReadMainDataText(StoredTexts().at("MainData"))->dustAmount, 6);
}

TEST_F(BackendLoaderTest, AMarkedChangeIsSentWhenTheLoaderGoesAway) {
    SignInByDevice("device-goes-away");
    StartLoader();
    SaveStartDataAndWait(false);
    data_.mainData.dustAmount = 31;
    loader_->MarkForSave();
    // Destroying the loader sends the save. The client and scheduler live on, so the frames run
    // below can still bring the answer.
    loader_.reset();
    ASSERT_TRUE(RunUntilLogged("Data Saved "));
    EXPECT_EQ(ReadMainDataText(StoredTexts().at("MainData"))->dustAmount, 31);

    // A new loader saves nothing until a screen marks a change.
    StartLoader();
    loader_.reset();
    EXPECT_EQ(log_.Count("Data Saved "), 1u);
}

TEST_F(BackendLoaderTest, TheProfileIsAskedOncePerInstallation) {
    SignInByDevice("device-profile");
    StartLoader();
    SaveStartDataAndWait(false);
    // The profile is asked for only while the preference is unknown, so the test first makes sure
    // of that start.
    ASSERT_EQ(prefs_->GetInt(BackendLoader::kLinkedPreference, BackendLoader::kLinkedUnknown),
              BackendLoader::kLinkedUnknown);
    loader_->LoadPlayerData();
    ASSERT_TRUE(Run([&] { return prefs_->HasKey(BackendLoader::kLinkedPreference); }));
    EXPECT_EQ(prefs_->GetInt(BackendLoader::kLinkedPreference, -1), 0);  // a device account

    // Gives the same account an email login, so that a new profile request has a different answer.
    ASSERT_EQ(Await([&](auto ok, auto fail) {
                  client_.AddEmailLogin("ann@mail.com", "secret1", "annmailcom", ok, fail);
              }),
              "");
    // Back to unknown, so the next load asks again and stores 1 in place of 0.
    prefs_->SetInt(BackendLoader::kLinkedPreference, BackendLoader::kLinkedUnknown);
    LoadAndWait();
    ASSERT_TRUE(Run([&] { return prefs_->GetInt(BackendLoader::kLinkedPreference, -1) == 1; }));
}

TEST_F(BackendLoaderTest, TheMatchServersTextIsReadAndTheAppsTextIsWhatTheServerReads) {
    SignInByDevice("device-shared");
    StartLoader();
    SaveStartDataAndWait(false);
    // The match server's write after a rated match: its local midnight with the offset.
    ProgressData fromServer;
    fromServer.battlePassPoints = 17;
    fromServer.extraRatingInfo = {61.25, 0.0599};
    // Midnight at +01:00 is 23:00 UTC of the day before, so a reader that dropped the offset would
    // get another moment.
    fromServer.multiplier = {*ReadIsoDateTime("2024-03-05T00:00:00+01:00"), 3};
    fromServer.isReviewRequired = true;
    ServerWrite({{"ProgressData", WriteProgressText(fromServer)}});
    LoadAndWait();
    EXPECT_EQ(data_.progressData, fromServer);

    // The app's save, as the match server reads it when it sets up the player.
    data_.progressData.battlePassPoints = 18;
    // Sends at once, without a mark or a wait for the next check. The points went from 17 to 18,
    // so reading 18 back proves that the text is the app's and not the server's earlier one.
    loader_->SaveAllOnBackend();
    ASSERT_TRUE(RunUntilLogged("Data Saved "));
    const auto read = ReadProgressText(StoredTexts().at("ProgressData"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->battlePassPoints, 18);
    EXPECT_EQ(read->multiplier.rechargeDate, fromServer.multiplier.rechargeDate);
    EXPECT_EQ(read->extraRatingInfo, fromServer.extraRatingInfo);
}

}  // namespace
}  // namespace chess
