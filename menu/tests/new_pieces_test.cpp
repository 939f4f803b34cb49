// New pieces and the rewards track against a real chess-backend, headless on a manual clock:
// seeded draws by the weights, a rareness without kinds, the guide's Crossbow, the progress
// scale, a gain at exactly its need and one point below, the track date kept and changed, and
// a reveal chain of three. Every change is read back from the backend's store after the
// auto-save.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/saved_texts.h"
#include "menu/backend_loader.h"
#include "menu/battle_pass_layout.h"
#include "menu/battle_pass_rules.h"
#include "menu/buttle_pass_manager.h"
#include "menu/general_menu_manager.h"
#include "menu/menu_layout.h"
#include "menu/menu_style.h"
#include "menu/new_pieces_manager.h"
#include "menu/tests/menu_backend.h"
#include "platform/l10n/string_tables.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace chess {
namespace {

// Drives the rewards track, the reveal panel and the menu around them through one set of live
// records, then compares those records with what the backend process stored. The constructor signs
// in and loads, and a test edits data_ and calls Open to build the screen and join the managers
// through callbacks. A take goes from a track block through the getPiece link into
// NewPiecesManager, which draws with random_ and shows the panel through the menu. Marks for
// saving end in cloud_, whose auto-save runs only as the manual clock is advanced. Points, weights
// and guide stage that Open has to see must therefore be set before it.
class NewPiecesTest : public ::testing::Test {
  protected:
    // The order matters: the string tables are in place before a screen is built, and prefs_
    // exists before SignInAndLoad, which hands it to the loader.
    NewPiecesTest() {
        LoadGameDataOrExit(data_);
        strings_ = StringTables::Load(AssetsDirectory() / "strings");
        EXPECT_TRUE(strings_);
        ui_.SetStrings(&*strings_);
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/chess-new-pieces-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        prefsDir_ = pattern;
        prefs_.emplace(prefsDir_ / "prefs.json");
        SignInAndLoad();
    }
    ~NewPiecesTest() override {
        // The managers and the nodes go while the members they refer to are still alive; those are
        // destroyed only after this body ends.
        Close();
        std::filesystem::remove_all(prefsDir_);
    }

    // Replies arrive through the scheduler, so a wait has to keep running frames. The result tells
    // whether the condition came true, and callers check it.
    bool Run(const std::function<bool()>& done) { return test::RunFramesUntil(scheduler_, done); }

    // A new device account with the new player's data, loaded into the live records.
    void SignInAndLoad() {
        // The callbacks write to this local by reference, so the function stays in the wait below
        // until the sign-in is answered.
        bool signedIn = false;
        client_.LoginWithDeviceId(
            "device-new-pieces", true, [&](auto&&...) { signedIn = true; },
            [&](const BackendError& e) { FAIL() << e.GenerateErrorReport(); });
        ASSERT_TRUE(Run([&] { return signedIn; }));
        // The account id is known only after the sign-in, and it is put into the user data before
        // the loader is built on that data.
        data_.userData.backendId = client_.AccountId();
        cloud_.emplace(scheduler_, client_, data_, events_, *prefs_);
        // Both counters are subscribed before the calls that raise their events, so even an early
        // event is counted.
        int saved = 0, loaded = 0;
        auto s = events_.startDataSaved.Subscribe([&] { ++saved; });
        auto l = events_.loginDataLoaded.Subscribe([&] { ++loaded; });
        // A new account has no records yet. The start data is saved first and the load begins only
        // after that save is reported, so there is something to read back.
        cloud_->SaveStartData(false);
        ASSERT_TRUE(Run([&] { return saved > 0; }));
        cloud_->LoadPlayerData();
        ASSERT_TRUE(Run([&] { return loaded > 0; }));
        // Set after the load because the load fills the live records and could replace an earlier
        // value. A test that needs the guide sets another stage before Open.
        data_.mainData.tutorialStage = TutorialStage::TutorialPassed;  // past the guide
    }

    // The menu with the rewards track and the reveal panel, wired as the menu scene wires them.
    void Open(uint64_t seed = 7) {
        // The same seed gives the same sequence of draws, which lets a test repeat them with a
        // second generator.
        random_.emplace(seed);
        nodes_ = BuildMenuScreen(ui_.Root(), ui_.WorldSize());
        // The track and the reveal panel are built inside nodes of the menu screen, so that screen
        // has to exist first.
        trackNodes_ = BuildBattlePassTab(*nodes_.newPiecesArea);
        revealNodes_ = BuildNewPieceArea(*nodes_.panels);
        MenuLinks links;
        links.playSound = [this](const std::string& s) { sounds_.push_back(s); };
        links.markForSave = [this] { cloud_->MarkForSave(); };
        // The callbacks capture the fixture and look up pieces_ only when called. That lets the
        // menu be built before the managers it calls, as long as nothing chooses the tab until all
        // three exist.
        links.newPiecesChosen = [this] { pieces_->OnTabChoosed(); };
        MenuGuideTargets targets;
        targets.tutorialButtons[TutorialStage::NewPieceTab] = nodes_.newPiecesTab;
        targets.tutorialButtons[TutorialStage::CloseNewPiece] = revealNodes_.newPieceBlock;
        targets.advancedElsewhere.insert(TutorialStage::CloseNewPiece);
        targets.futurePieces = trackNodes_.track;
        // Looked up by id on each call, because a rebuild of the track replaces its blocks and a
        // stored node would go stale.
        targets.findGain = [this](GainID id) { return Block(id); };
        menu_.emplace(nodes_, data_, tweens_, scheduler_, focus_, links, targets, MenuSettings{});
        BattlePassLinks trackLinks;
        trackLinks.getPiece = [this] { return pieces_->GetPiece(); };
        trackLinks.markForSave = [this] { cloud_->MarkForSave(); };
        trackLinks.checkNewPieces = [this] { menu_->CheckNewPieces(); };
        trackLinks.newPiecesInit = [this] { pieces_->NewPiecesInit(); };
        trackLinks.onRebuilt = [this] { menu_->OnRewardsTrackRebuilt(); };
        track_.emplace(trackNodes_, data_, trackLinks);
        NewPiecesLinks pieceLinks;
        pieceLinks.playSound = [this](const std::string& s) { sounds_.push_back(s); };
        pieceLinks.showPanel = [this](ui::Node& p) { menu_->ShowExtraAreaWithBackground(p); };
        pieceLinks.hidePanel = [this](ui::Node& p, std::function<void()> done) {
            menu_->HideExtraAreaWithBackground(p, std::move(done));
        };
        pieceLinks.saveAll = [this] { cloud_->SaveAllOnBackend(); };
        pieceLinks.markForSave = [this] { cloud_->MarkForSave(); };
        pieceLinks.chooseNextTutorialButton = [this] { menu_->ChooseNextTutorialButton(); };
        // Built last because it takes references to the generator and the track, which both must
        // already hold a value.
        pieces_.emplace(revealNodes_, data_, scheduler_, *random_, *track_, pieceLinks);
        pieces_->NewPiecesInit();
        // Called only now that each manager exists, since from here on the menu may call back into
        // the track and the pieces.
        menu_->OnReadyToPlay();
        // The guide chooses the tab itself.
        if (data_.mainData.tutorialStage == TutorialStage::TutorialPassed)
            menu_->GoToNewPiecesTab();
        // One second lets the tab change run out, so that taps meet controls at their final
        // places.
        Advance(1);
    }
    void Close() {
        // Teardown runs against the order of construction: pieces_ refers to the track, and all
        // three managers refer to nodes, so the nodes are destroyed last.
        pieces_.reset();
        track_.reset();
        menu_.reset();
        ui_.Root().DestroyChildren();
    }

    // The clock moves only here, so timed steps such as fades, the auto-save and the delay between
    // draws happen when a test asks for them.
    void Advance(double seconds) { scheduler_.AdvanceBy(clock_, seconds); }
    // The tap is sent to a screen position and not to the control, so a control that is covered or
    // scrolled out of view does not get it. Tests call GetThisGain directly for such blocks.
    void Tap(ui::Node* control) {
        ASSERT_TRUE(control && control->IsActiveInHierarchy()) << (control ? control->name : "");
        ui_.Tap(control->WorldRect().Center());
    }
    bool Shown(const ui::Node* node) const { return node->IsActiveInHierarchy(); }
    ui::Node* Block(GainID id) const {
        // The menu is built before the track, so a lookup can come while track_ is still empty.
        // That case and an unknown id both give null.
        const BattlePassGainScript* gain = track_ ? track_->FindGain(id) : nullptr;
        return gain ? &gain->Block() : nullptr;
    }
    // The id must be on the track, as the pointer is not checked. The reference lasts only until
    // the next track_->Init(), which replaces the blocks.
    BattlePassGainScript& Gain(GainID id) const { return *track_->FindGain(id); }
    int Owned(PieceType type) const {
        // A kind without an entry in the stock counts as zero, so callers need not tell a missing
        // entry from an empty one.
        const int* n = data_.piecesInStock.pieceTypeAmount.get(type);
        return n ? *n : 0;
    }
    // The sum over all kinds shows that a piece was given, or that none was, without knowing which
    // kind was drawn.
    int TotalOwned() const {
        int total = 0;
        for (const auto& [type, n] : data_.piecesInStock.pieceTypeAmount)
            total += n;
        return total;
    }
    // Closes the reveal panel and lets its hide run out.
    void CloseReveal() {
        Tap(revealNodes_.closeButton);
        Advance(1);
    }

    // The stored records as they are.
    SavedRecords StoredNow() {
        // Read through the server client, so the check sees what the backend holds and not what
        // the game's own client remembers.
        const auto texts = test::StoredUserTexts(scheduler_, server_, client_.AccountId());
        std::string failure;
        auto records = ReadSavedTexts(texts, failure);
        // Unreadable texts fail the test here, and empty records are returned so that the optional
        // is never read without a value.
        EXPECT_TRUE(records) << failure;
        return records ? *records : SavedRecords{};
    }
    // The stored records once they satisfy `done` (an earlier save may still be on its way).
    SavedRecords StoredWhen(const std::function<bool(const SavedRecords&)>& done) {
        SavedRecords stored;
        // Each round reads the store afresh. The last reading is kept even when the wait fails, so
        // the caller's comparisons can show what differed.
        EXPECT_TRUE(Run([&] {
            stored = StoredNow();
            return done(stored);
        }));
        return stored;
    }
    static bool SameRecords(const SavedRecords& a, const SavedRecords& b) {
        return a.piecesInStock == b.piecesInStock &&
               a.battlePassGainsIsGotten == b.battlePassGainsIsGotten &&
               a.progressData == b.progressData && a.mainData == b.mainData &&
               a.piecesInSquad == b.piecesInSquad;
    }
    // The auto-save sends what was marked: the store comes to hold the live records.
    void ExpectStoredAsLive() {
        // Advancing by the whole auto-save interval makes the save due. The mark is already down
        // once it is sent, while the store may follow later, hence the wait after it.
        Advance(BackendLoader::kAutoSaveSeconds);
        EXPECT_FALSE(cloud_->IsNeedToSave());
        const SavedRecords live = LiveRecords(data_);
        const SavedRecords stored =
            StoredWhen([&](const SavedRecords& r) { return SameRecords(r, live); });
        // The wait has compared these records already. Comparing them one by one again names the
        // record that differs if the wait gave up.
        EXPECT_EQ(stored.piecesInStock, live.piecesInStock);
        EXPECT_EQ(stored.battlePassGainsIsGotten, live.battlePassGainsIsGotten);
        EXPECT_EQ(stored.progressData, live.progressData);
        EXPECT_EQ(stored.mainData, live.mainData);
    }
    // The weights are relative, not percentages: 6, 3 and 1 give common six draws out of ten.
    // Later draws use them even when they change after Open.
    void SetWeights(int common, int rare, int epic) {
        auto& w = data_.allRarenessTypeParameters.allRarenessTypeParameters;
        w[RarenessType::Common].probability = common;
        w[RarenessType::Rare].probability = rare;
        w[RarenessType::Epic].probability = epic;
    }

    // Declared first, so it is built before the other members and destroyed after them, and
    // captures log lines from their construction onwards.
    log::LogCapture log_;
    test::BackendProcess backend_;
    std::optional<StringTables> strings_;
    GameData data_;
    ManualClock clock_;
    // Declaration order is construction order: the scheduler needs the clock, and the screen, the
    // tweens and both clients need the scheduler.
    Scheduler scheduler_{clock_};
    ui::Ui ui_{scheduler_};
    ui::Tweens tweens_{scheduler_};
    FocusNotifier focus_;
    // The player's client gets an empty secret key, and only server_ below carries the developer
    // key. backend_ must come before both, as its address is read here.
    BackendClient client_{scheduler_, {backend_.Url(), backend_defaults::kTitleId, {}, 15}};
    BackendClient server_{
        scheduler_,
        {backend_.Url(), backend_defaults::kTitleId, backend_defaults::kDeveloperSecretKey, 15}};
    AppEvents events_;
    std::filesystem::path prefsDir_;
    std::optional<Preferences> prefs_;
    std::optional<BackendLoader> cloud_;
    std::optional<Random> random_;
    MenuNodes nodes_;
    BattlePassNodes trackNodes_;
    NewPieceAreaNodes revealNodes_;
    // The managers are optional because Open creates them after a test has prepared its data, and
    // Close can drop them before the nodes.
    std::optional<GeneralMenuManager> menu_;
    std::optional<ButtlePassManager> track_;
    std::optional<NewPiecesManager> pieces_;
    std::vector<std::string> sounds_;
};

TEST_F(NewPiecesTest, SeededDrawsFollowTheWeightsAndReachTheStore) {
    SetWeights(6, 3, 1);
    Open(11);
    // The same draws by hand: a rareness below the weights' sum, then an index in its list.
    const PieceLists lists = GeneratePiecesListsForGetting(data_.allPieceTypeParameters);
    // The generator starts from the seed given to Open, and its calls must come in the manager's
    // order: rareness first, then index. One call more or less would put all later draws out of
    // step.
    Random expected(11);
    // Starts as a copy of the stock and gains one for each drawn piece, so it becomes the stock
    // expected at the end.
    std::map<PieceType, int> before;
    for (const auto& [type, n] : data_.piecesInStock.pieceTypeAmount)
        before[type] = n;
    std::map<RarenessType, int> byRareness;
    constexpr int kDraws = 120;
    for (int i = 0; i < kDraws; ++i) {
        // The upper bound is exclusive, so weights 6 + 3 + 1 give a value from 0 to 9, and the
        // index drawn from a list's size stays inside the list.
        const RarenessType r = RarenessOfDraw(expected.Range(0, 10), {6, 3, 1});
        const auto& list = lists.Of(r);
        const PieceType want = list[static_cast<size_t>(expected.Range(0, int(list.size())))];
        const PieceType got = pieces_->GetPiece();
        // Stops at the first difference, because after it the two generators are no longer known
        // to be in step and further messages would say nothing new.
        ASSERT_EQ(got, want) << i;
        ASSERT_NE(got, PieceType::King);
        ASSERT_NE(got, PieceType::Pawn);
        ++byRareness[r];
        ++before[got];
        // The panel is never closed in this loop, so the name must change with each draw even
        // while it is open.
        EXPECT_EQ(revealNodes_.newPieceName->text->key,
                  data_.allPieceTypeParameters.piecesParameters.get(got)->pieceNameKey);
    }
    // Every rareness came up, the common one most often.
    EXPECT_GT(byRareness[RarenessType::Common], byRareness[RarenessType::Rare]);
    // A weight of 1 in 10 over 120 draws gives about 12 epic pieces. The seed is fixed, so the
    // outcome is the same in each run.
    EXPECT_GT(byRareness[RarenessType::Rare], 0);
    EXPECT_GT(byRareness[RarenessType::Epic], 0);
    for (const auto& [type, n] : before)
        EXPECT_EQ(Owned(type), n) << ToName(type);
    EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), NewPiecesManager::getNewPieceSound),
              kDraws);
    // GetPiece marks nothing itself: what drew it saves it.
    EXPECT_FALSE(cloud_->IsNeedToSave());
    cloud_->MarkForSave();
    ExpectStoredAsLive();
}

TEST_F(NewPiecesTest, ARarenessWithoutKindsIsNeverDrawnAndNoWeightDrawsNothing) {
    // Turns the epic kinds into common ones, which leaves the Epic list empty while its weight can
    // still be set.
    for (auto& [type, p] : data_.allPieceTypeParameters.piecesParameters)
        if (p.rarenessType == RarenessType::Epic)
            p.rarenessType = RarenessType::Common;
    // If the empty rareness kept its weight, about 50 of 51 draws would fall on it, so 30 common
    // pieces in a row show that it is left out.
    SetWeights(1, 0, 50);
    Open();
    for (int i = 0; i < 30; ++i) {
        const PieceType got = pieces_->GetPiece();
        // Checked before the lookup below, whose result is dereferenced and needs a real kind.
        ASSERT_NE(got, PieceType::Neither);
        EXPECT_EQ(data_.allPieceTypeParameters.piecesParameters.get(got)->rarenessType,
                  RarenessType::Common);
    }
    EXPECT_TRUE(log_.Contains("No piece kinds of rareness Epic"));
    // The panel has to finish opening before its close control is tapped.
    Advance(1);
    CloseReveal();

    // Nothing can be drawn: the gain stays available, nothing is owned or saved more.
    SetWeights(0, 0, 50);
    const int owned = TotalOwned();
    // The first child of a block is its take control. The gain needs 0 points, so only the empty
    // draw can keep it from being given.
    Tap(&Block(GainID::PayPiece0)->Child(0));
    EXPECT_TRUE(log_.Contains("No piece to draw"));
    EXPECT_EQ(TotalOwned(), owned);
    EXPECT_EQ(GainStateOf(GainID::PayPiece0, data_), GainState::Available);
    EXPECT_TRUE(Shown(Gain(GainID::PayPiece0).blockBackground));
    EXPECT_FALSE(cloud_->IsNeedToSave());
}

TEST_F(NewPiecesTest, TheGuidesFirstGainGivesTheCrossbowWhateverTheWeights) {
    // Only epic pieces have a weight and the Crossbow is not epic, as the next check makes sure,
    // so a Crossbow cannot come from the weights here.
    SetWeights(0, 0, 1);
    ASSERT_NE(data_.allPieceTypeParameters.piecesParameters.get(PieceType::Crossbow)->rarenessType,
              RarenessType::Epic);
    // Set before Open, which then leaves the choice of tab to the guide instead of making it
    // itself.
    data_.mainData.tutorialStage = TutorialStage::TutorialInfo;
    Open();
    // The guide moves one step per tap: the comment's control leads to the tab step, and the tab
    // leads to taking the first gain.
    Tap(&nodes_.tutorialComments.at(TutorialStage::TutorialInfo)->Child(0));
    Tap(nodes_.newPiecesTab);
    Advance(1);
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::GetNewPiece);
    // The guide points at the fresh block of the first gain; its take control advances.
    ASSERT_TRUE(menu_->cutout().Hole());
    EXPECT_EQ(menu_->cutout().Hole()->x, Block(GainID::FreePiece0)->WorldRect().x);
    // The new player's stock may already hold this kind, so the checks compare with the count
    // before the take.
    const int crossbows = Owned(PieceType::Crossbow);
    Tap(&Block(GainID::FreePiece0)->Child(0));
    EXPECT_EQ(Owned(PieceType::Crossbow), crossbows + 1);
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::CloseNewPiece);
    EXPECT_EQ(revealNodes_.newPieceName->DisplayedText(), "Crossbow");
    Advance(1);
    CloseReveal();
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::FuturePieces);
    EXPECT_EQ(nodes_.I_NewPieces->color, menu_style::goodColor);  // the second gain waits
    // Past the guide's step the weights decide again.
    Tap(&Block(GainID::PayPiece0)->Child(0));
    EXPECT_EQ(nodes_.I_NewPieces->color, menu_style::mainIconColor);  // nothing more to take
    // Read from the gain's own record, which keeps the drawn kind, so the store can be compared
    // with it later.
    const PieceType second =
        *data_.battlePassGainsIsGotten.battlePassGainsIsGotten.get(GainID::PayPiece0);
    EXPECT_EQ(data_.allPieceTypeParameters.piecesParameters.get(second)->rarenessType,
              RarenessType::Epic);
    ExpectStoredAsLive();
    // One reading is enough here, since the call above has already waited until the store matched
    // the live records.
    const SavedRecords stored = StoredNow();
    EXPECT_EQ(*stored.battlePassGainsIsGotten.battlePassGainsIsGotten.get(GainID::FreePiece0),
              PieceType::Crossbow);
    EXPECT_EQ(*stored.battlePassGainsIsGotten.battlePassGainsIsGotten.get(GainID::PayPiece0),
              second);
    EXPECT_EQ(*stored.piecesInStock.pieceTypeAmount.get(PieceType::Crossbow), crossbows + 1);
}

// Whatever happens between a take and the close of its reveal, the gain keeps the kind the
// reveal showed, in the track's picture, the stock and the store.
TEST_F(NewPiecesTest, EachGainKeepsTheKindItsRevealShowed) {
    // Ten points open all the gains that the cases below take, so a refused second take is due to
    // the gain being taken and not to missing points.
    data_.progressData.battlePassPoints = 10;
    Open(5);
    // Finds the kind from the name the panel shows and not from the records, so the two can be
    // checked against each other. It gives Neither when no kind has that name key.
    const auto revealed = [this] {
        for (const auto& [kind, p] : data_.allPieceTypeParameters.piecesParameters)
            if (p.pieceNameKey == revealNodes_.newPieceName->text->key)
                return kind;
        return PieceType::Neither;
    };
    std::map<GainID, PieceType> shown;
    const struct {
        const char* what;
        GainID gain;
        std::function<void(BattlePassGainScript&)> meanwhile;
    } cases[] = {
        {"the same block taken again before it is redrawn", GainID::FreePiece0,
         [](BattlePassGainScript& taken) { taken.GetThisGain(); }},
        {"the track rebuilt under the reveal, its fresh block taken", GainID::PayPiece0,
         [this](BattlePassGainScript& taken) {
             // Init destroys the block behind this reference, so the id is copied first and the
             // fresh block is looked up with it.
             const GainID id = taken.gainId();  // the block goes with the rebuild
             track_->Init();
             Gain(id).GetThisGain();
         }},
        {"a save on its way while another gain is taken", GainID::FreePiece2,
         [&](BattlePassGainScript&) {
             // The save starts with the first gain already in the records, and the second take
             // changes them while it may still be running.
             cloud_->SaveAllOnBackend();
             CloseReveal();
             Gain(GainID::PayPiece2).GetThisGain();
             shown[GainID::PayPiece2] = revealed();
         }},
        {"the records loaded again from the store, then the fresh block taken", GainID::FreePiece4,
         [this](BattlePassGainScript& taken) {
             const GainID id = taken.gainId();
             const size_t saves = log_.Count("Data Saved ");
             cloud_->SaveAllOnBackend();
             // The load must not start before this save is done, or it could bring back records
             // from before the take.
             ASSERT_TRUE(Run([&] { return log_.Count("Data Saved ") > saves; }));
             int loaded = 0;
             auto l = events_.loginDataLoaded.Subscribe([&] { ++loaded; });
             cloud_->LoadPlayerData();
             ASSERT_TRUE(Run([&] { return loaded > 0; }));
             // The load changes the records but not the drawn blocks, so the track is rebuilt
             // before the gain is tried again.
             track_->Init();
             Gain(id).GetThisGain();
         }},
    };
    for (const auto& c : cases) {
        const int owned = TotalOwned();
        Gain(c.gain).GetThisGain();
        // Read before the case's second action, which may put another piece on the panel.
        const PieceType kind = revealed();
        ASSERT_NE(kind, PieceType::Neither) << c.what;
        shown[c.gain] = kind;
        c.meanwhile(Gain(c.gain));
        if (Shown(revealNodes_.newPieceArea))
            CloseReveal();
        // One piece for each gain the case took.
        const int taken = c.gain == GainID::FreePiece2 ? 2 : 1;
        // The FreePiece2 case also takes PayPiece2 and so adds two pieces. In the other cases the
        // second take is refused and the total rises by one.
        EXPECT_EQ(TotalOwned(), owned + taken) << c.what;
        EXPECT_TRUE(log_.Contains("The gain " + std::string(ToName(c.gain)) + " gave " +
                                  std::string(ToName(kind))))
            << c.what;
        // Goes over the gains of earlier cases too, so a later take, rebuild or load that changed
        // one of them is noticed.
        for (const auto& [id, want] : shown) {
            EXPECT_EQ(*data_.battlePassGainsIsGotten.battlePassGainsIsGotten.get(id), want)
                << c.what << ": " << ToName(id);
            EXPECT_EQ(Gain(id).gottenPiece->Child(0).image->sprite,
                      data_.allPieceTypeParameters.piecesParameters.get(want)->pieceFrame)
                << c.what << ": " << ToName(id);
        }
    }
    EXPECT_TRUE(log_.Contains("The gain FreePiece0 is taken already"));
    cloud_->MarkForSave();
    ExpectStoredAsLive();
    const SavedRecords stored = StoredNow();
    for (const auto& [id, want] : shown)
        EXPECT_EQ(*stored.battlePassGainsIsGotten.battlePassGainsIsGotten.get(id), want)
            << ToName(id);
}

TEST_F(NewPiecesTest, TheScaleAndTheGainsFollowThePoints) {
    Open();
    // The fill is not linear in points: each quarter of the bar covers a different stretch, 10
    // points for the first, 50 for the second and third, and 100 for the last.
    const struct {
        int points;
        float fill;
    } cases[] = {{0, 0}, {10, 0.25f}, {60, 0.5f}, {110, 0.75f}, {210, 1}};
    for (const auto& c : cases) {
        data_.progressData.battlePassPoints = c.points;
        // The track reads the points when it is built, so a changed value shows only after Init.
        track_->Init();
        EXPECT_FLOAT_EQ(track_->progressFill(), c.fill) << c.points;
        EXPECT_FLOAT_EQ(trackNodes_.progressFill->anchorMax.x, c.fill) << c.points;
        EXPECT_EQ(trackNodes_.points->DisplayedText(),
                  "Rewards points: " + std::to_string(c.points));
        // 21 rows from the mark 210 down to 0, and the gains in creation order.
        ASSERT_EQ(trackNodes_.Blocks->ChildCount(), size_t(kBattlePassLevels));
        EXPECT_EQ(trackNodes_.Blocks->Child(0).Find("Mark")->DisplayedText(), "210 pts");
        EXPECT_EQ(trackNodes_.Blocks->Child(20).Find("Mark")->DisplayedText(), "0 pts");
        const auto& list = track_->BattlePassGainScriptList();
        // Each level adds its free gain and then its paid one, from the top down: 21 levels give
        // 42 entries, with FreePiece210 at index 0 and PayPiece0 at index 41.
        ASSERT_EQ(list.size(), size_t(2 * kBattlePassLevels));
        EXPECT_EQ(list[0]->gainId(), GainID::FreePiece210);
        EXPECT_EQ(list[1]->gainId(), GainID::PayPiece210);
        EXPECT_EQ(list[41]->gainId(), GainID::PayPiece0);
        for (const BattlePassGainScript* gain : list) {
            // The need is inclusive: a gain that needs 10 is open at 10 points. The piece picture
            // moves from the centre to the side when the gain opens.
            const bool reached = data_.gains.gains.get(gain->gainId())->progressNeed <= c.points;
            EXPECT_EQ(Shown(gain->blockBackground), reached) << ToName(gain->gainId());
            EXPECT_EQ(Shown(gain->plusGO), reached);
            EXPECT_EQ(Shown(gain->newPieceSide), reached);
            EXPECT_EQ(Shown(gain->newPieceCenter), !reached);
            EXPECT_FALSE(Shown(gain->checkGO));
            EXPECT_FALSE(Shown(gain->gottenPiece));
        }
    }
    // The track opens at level 0 and a drag down brings the higher levels in.
    ui::ScrollView& scroll = *trackNodes_.track->scrollView;
    // Zero is the bottom end of the scroll range, where the row of mark 0 lies.
    EXPECT_FLOAT_EQ(scroll.normalizedPosition.y, 0);
    const ui::Vec2 from = trackNodes_.track->WorldRect().Center();
    ui_.PointerDown(from);
    ui_.PointerMove({from.x, from.y + 100});
    ui_.PointerUp({from.x, from.y + 200});
    EXPECT_GT(scroll.normalizedPosition.y, 0);
    // The badge shows a gain that can be taken.
    menu_->CheckNewPieces();
    EXPECT_EQ(nodes_.I_NewPieces->color, menu_style::goodColor);
}

TEST_F(NewPiecesTest, AGainIsTakenAtExactlyItsNeedAndNotOnePointBelow) {
    const int need = data_.gains.gains.get(GainID::FreePiece10)->progressNeed;
    // The need comes from the game data, so the test keeps to the exact border even if that number
    // changes.
    data_.progressData.battlePassPoints = need - 1;
    Open();
    BattlePassGainScript& gain = Gain(GainID::FreePiece10);
    EXPECT_FALSE(Shown(gain.blockBackground));
    const int owned = TotalOwned();
    // Called directly because a gain below its need shows no block to tap. The track itself has to
    // refuse it.
    track_->GetGain(gain);  // below the need: nothing, not even a panel
    EXPECT_EQ(TotalOwned(), owned);
    EXPECT_FALSE(Shown(revealNodes_.newPieceArea));
    EXPECT_FALSE(cloud_->IsNeedToSave());

    data_.progressData.battlePassPoints = need;
    menu_->GoToStartGameTab();
    Advance(1);
    Tap(nodes_.newPiecesTab);  // choosing the tab rebuilds the track
    Advance(1);
    // Looked up again because the rebuild replaced the blocks, and the earlier reference must not
    // be used any more.
    BattlePassGainScript& reached = Gain(GainID::FreePiece10);
    ASSERT_TRUE(Shown(reached.blockBackground));
    // The wheel scrolls the track up to the level of mark 10.
    ui_.Wheel(trackNodes_.track->WorldRect().Center(), 3);
    EXPECT_GT(trackNodes_.track->scrollView->normalizedPosition.y, 0);
    Tap(reached.blockBackground);
    EXPECT_EQ(TotalOwned(), owned + 1);
    EXPECT_TRUE(Shown(revealNodes_.newPieceArea));
    const PieceType kind =
        *data_.battlePassGainsIsGotten.battlePassGainsIsGotten.get(GainID::FreePiece10);
    ASSERT_NE(kind, PieceType::Neither);
    const PieceTypeParameters& p = *data_.allPieceTypeParameters.piecesParameters.get(kind);
    EXPECT_TRUE(Shown(reached.checkGO));
    EXPECT_TRUE(Shown(reached.gottenPiece));
    EXPECT_FALSE(Shown(reached.blockBackground));
    EXPECT_EQ(reached.gottenPiece->image->sprite, p.pieceBackground);
    EXPECT_EQ(reached.gottenPiece->Child(0).image->sprite, p.pieceFrame);
    EXPECT_EQ(revealNodes_.newPieceBackgroundImage->image->sprite, p.pieceBackground);
    EXPECT_EQ(revealNodes_.newPieceFrameImage->image->sprite, p.pieceFrame);
    EXPECT_TRUE(cloud_->IsNeedToSave());
    ExpectStoredAsLive();
}

TEST_F(NewPiecesTest, TheSameTrackDateKeepsTheTrackAndAnotherStartsItOver) {
    data_.mainData.battlePassDateUpdate = "2026-12-01";
    // Forty points reach the needs of both gains taken below, 20 and 40.
    data_.progressData.battlePassPoints = 40;
    Open();
    // Further up the track than the screen shows: their take controls' action.
    Gain(GainID::FreePiece20).GetThisGain();
    CloseReveal();
    Gain(GainID::PayPiece40).GetThisGain();
    CloseReveal();
    ExpectStoredAsLive();
    // A copy, since the refreshes below empty the live record and each pass puts this state back.
    const BattlePassGainsIsGotten taken = data_.battlePassGainsIsGotten;

    // Everything was stored just before, so a mark for saving after this call could only come from
    // the call itself.
    track_->CheckBattlePassForRefresh("2026-12-01");
    EXPECT_EQ(data_.battlePassGainsIsGotten, taken);
    EXPECT_EQ(data_.progressData.battlePassPoints, 40);
    EXPECT_FALSE(cloud_->IsNeedToSave());
    EXPECT_TRUE(Shown(Gain(GainID::FreePiece20).checkGO));
    // Any other text starts over: one more character, an earlier date, the first one again.
    for (const std::string date : {"2026-12-01 ", "2026-11-01", "2026-12-01"}) {
        // The previous pass has cleared gains and points, so they are restored to give this date
        // something to reset. The dates are not restored: the last text equals the first date but
        // differs from the one just set, and so counts as a change.
        data_.battlePassGainsIsGotten = taken;
        data_.progressData.battlePassPoints = 40;
        track_->CheckBattlePassForRefresh(date);
        EXPECT_EQ(data_.mainData.battlePassDateUpdate, date);
        EXPECT_EQ(data_.progressData.battlePassPoints, 0);
        const auto& gotten = data_.battlePassGainsIsGotten.battlePassGainsIsGotten;
        // The reset keeps an entry for each of the 2 x 21 gains and sets it to Neither instead of
        // removing it.
        EXPECT_EQ(gotten.size(), 42u);
        for (const auto& [id, kind] : gotten)
            EXPECT_EQ(kind, PieceType::Neither) << ToName(id);
        // The track is drawn again: only the gains of need 0 can be taken.
        EXPECT_FALSE(Shown(Gain(GainID::FreePiece20).checkGO));
        EXPECT_TRUE(Shown(Gain(GainID::FreePiece0).blockBackground));
        EXPECT_FALSE(Shown(Gain(GainID::FreePiece2).blockBackground));
        ExpectStoredAsLive();
    }
}

TEST_F(NewPiecesTest, ARevealChainOfThreeSavesBeforeEachFurtherDraw) {
    Open();
    // Two further pieces on top of the one drawn below make the chain of three.
    pieces_->SetExtraPieceCount(2);
    const int owned = TotalOwned();
    pieces_->GetPiece();
    Advance(1);
    // The panel's hide takes half the backdrop's fade; the next draw comes 0.1 s after it.
    const double hidden = menu_style::extraAreaWithBackgroundAlphaSpeed / 2 + 0.01;
    for (int close = 1; close <= 3; ++close) {
        // Counted before the close, so the wait below cannot be satisfied by an earlier save.
        const size_t saves = log_.Count("Data Saved ");
        // A copy from before the close. The next draw changes the live stock, while the store must
        // first hold exactly this one.
        const PiecesAmount revealed = data_.piecesInStock;
        Tap(revealNodes_.closeButton);
        // Just long enough for the panel to be gone, and short of the delay after which the next
        // piece would open it again.
        Advance(hidden);
        EXPECT_FALSE(Shown(revealNodes_.newPieceArea)) << close;
        if (close < 3) {
            // Saved at once, before the next draw: the store holds the pieces revealed so far.
            ASSERT_TRUE(Run([&] { return log_.Count("Data Saved ") > saves; })) << close;
            EXPECT_EQ(StoredWhen([&](const SavedRecords& r) {
                          return r.piecesInStock == revealed;
                      }).piecesInStock,
                      revealed)
                << close;
            // At the first close only one piece has been added, and the second comes once the
            // delay has passed: owned + 1 here, owned + 2 below.
            EXPECT_EQ(TotalOwned(), owned + close);
            Advance(NewPiecesManager::kNextPieceDelay);
            EXPECT_TRUE(Shown(revealNodes_.newPieceArea)) << close;
            EXPECT_EQ(TotalOwned(), owned + close + 1);
            // The panel of the new piece finishes opening, so the next round can tap its close
            // control.
            Advance(1);
        } else {
            // Longer than the delay between draws, so a fourth piece would have shown itself by
            // now.
            Advance(1);
            EXPECT_FALSE(Shown(revealNodes_.newPieceArea));  // the third close draws nothing
        }
    }
    EXPECT_EQ(TotalOwned(), owned + 3);
    EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), NewPiecesManager::getNewPieceSound), 3);
    EXPECT_EQ(pieces_->extraPieceCount(), 0);
    // The last piece of the chain reaches the store with the auto-save.
    ExpectStoredAsLive();
}

}  // namespace
}  // namespace chess
