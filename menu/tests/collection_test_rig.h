#pragma once
// What the squad editor's and the piece panel's tests share: a real chess-backend on a free
// loopback port with a device account signed in, the cloud save on a manual clock (a change is
// stored at the next auto-save check), the menu shell with the squad editor and the piece
// panel wired as the menu scene wires them, and the records read back from the backend's store.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/main_data_text.h"
#include "data/pieces_amount_text.h"
#include "data/saved_texts.h"
#include "menu/backend_loader.h"
#include "menu/collection_manager.h"
#include "menu/general_menu_manager.h"
#include "menu/piece_info_manager.h"
#include "menu/tests/collection_links.h"
#include "menu/tests/menu_backend.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"
#include "platform/ui/ui.h"

namespace chess::test {

class CollectionRig : public ::testing::Test {
  protected:
    CollectionRig() {
        LoadGameDataOrExit(data_);
        data_.mainData.tutorialStage = TutorialStage::TutorialPassed;
        char pattern[] = "/tmp/chess-collection-prefs-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        prefsDir_ = pattern;
        prefs_.emplace(prefsDir_ / "prefs.json");
        nodes_ = BuildMenuScreen(ui_.Root(), ui_.WorldSize());

        CollectionLinks collection;
        collection.markForSave = [this] { MarkForSave(); };
        collection.playMainButtonSound = [this] { menu_->PlayMainButtonSound(); };
        collection.playSound = [this](const char* sound) { sounds_.emplace_back(sound); };
        LinkEditorToPanelAndShell(collection, pieceInfo_, menu_);
        squad_.emplace(*nodes_.startGameArea, data_, tweens_, scheduler_, collection);
        PieceInfoLinks pieceInfo;
        pieceInfo.markForSave = [this] { MarkForSave(); };
        pieceInfo.playMainButtonSound = [this] { menu_->PlayMainButtonSound(); };
        LinkPanelToShell(pieceInfo, menu_);
        pieceInfo.makeSquadDefault = [this] { squad_->MakeSquadDefault(); };
        pieceInfo.resourcesChanged = [this] { squad_->ShowPlayerResources(); };
        pieceInfo_.emplace(*nodes_.extraTabs, ui_.WorldSize(), data_, tweens_, scheduler_, &client_,
                           pieceInfo);
        MenuLinks links;
        links.playSound = [this](const std::string& sound) { sounds_.push_back(sound); };
        links.isNetworkReachable = [] { return true; };
        links.markForSave = [this] { MarkForSave(); };
        links.startGameChosen = [this] { squad_->RefreshCollection(); };
        MenuGuideTargets targets;
        targets.squadParameters = &squad_->squadParameters();
        targets.collectionScrollRect = &squad_->collectionScrollRect();
        menu_.emplace(nodes_, data_, tweens_, scheduler_, focus_, links, targets, MenuSettings{});
    }
    ~CollectionRig() override {
        menu_.reset();
        pieceInfo_.reset();
        squad_.reset();
        cloud_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(prefsDir_, ignored);
    }

    // Signs a new device account in and stores the records as they stand now.
    void SignInAndStore() {
        ASSERT_EQ(AwaitAnswer(scheduler_,
                              [&](auto ok, auto fail) {
                                  client_.LoginWithDeviceId("collection-device", true, ok, fail);
                              }),
                  "");
        data_.userData.backendId = client_.AccountId();
        cloud_.emplace(scheduler_, client_, data_, events_, *prefs_);
        const size_t saved = log_.Count("Data Saved ");
        cloud_->SaveAllOnBackend();
        ASSERT_TRUE(Run([&] { return log_.Count("Data Saved ") > saved; }));
    }

    bool Run(const std::function<bool()>& done) { return RunFramesUntil(scheduler_, done); }
    void Advance(double seconds) { scheduler_.AdvanceBy(clock_, seconds); }

    void MarkForSave() {
        cloud_->MarkForSave();
        marked_ = true;
    }
    // Lets the auto-save check send what was marked, and waits until the store holds the live
    // records (a save sent earlier may answer first).
    void AutoSave() {
        ASSERT_TRUE(marked_) << "nothing was marked for saving";
        Advance(BackendLoader::kAutoSaveSeconds);
        EXPECT_FALSE(cloud_->IsNeedToSave());
        const auto live = WriteSavedTexts(LiveRecords(data_));
        ASSERT_TRUE(Run([&] {
            const auto stored = StoredUserTexts(scheduler_, server_, client_.AccountId());
            for (const auto& [key, text] : live) {
                const auto it = stored.find(key);
                if (it == stored.end() || it->second != text)
                    return false;
            }
            return true;
        }));
    }

    std::string StoredText(const std::string& key) {
        const auto texts = StoredUserTexts(scheduler_, server_, client_.AccountId());
        const auto it = texts.find(key);
        return it == texts.end() ? "" : it->second;
    }
    PiecesAmount StoredPieces(const std::string& key) {
        const auto pieces = ReadPiecesAmountText(StoredText(key));
        EXPECT_TRUE(pieces) << key;
        return pieces.value_or(PiecesAmount{});
    }
    int StoredDust() {
        const auto main = ReadMainDataText(StoredText("MainData"));
        EXPECT_TRUE(main);
        return main ? main->dustAmount : -1;
    }
    // The bodies of the account's stored events of a name, oldest first.
    std::vector<std::string> StoredEvents(const std::string& name) {
        std::vector<std::string> bodies;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(backend_.DatabasePath().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT body FROM events WHERE name = ? ORDER BY event_id", -1,
                           &query, nullptr);
        sqlite3_bind_text(query, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(query) == SQLITE_ROW)
            bodies.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
        sqlite3_close(db);
        return bodies;
    }

    // Presses a control as a tap on it would (the list may have scrolled it out of view).
    static void Press(ui::Node& control) {
        ASSERT_TRUE(control.IsActiveInHierarchy()) << control.name;
        ASSERT_TRUE(control.IsInteractableInHierarchy()) << control.name;
        control.button->onClick();
    }
    static bool Shown(const ui::Node& node) { return node.IsActiveInHierarchy(); }
    static int Count(const PiecesAmount& pieces, PieceType type) {
        const int* amount = pieces.pieceTypeAmount.get(type);
        return amount ? *amount : 0;
    }
    // The kinds with a count above zero (the editor adds zero entries for every kind).
    static PiecesAmount NonZero(const PiecesAmount& pieces) {
        PiecesAmount out;
        for (const auto& [type, amount] : pieces.pieceTypeAmount)
            if (amount != 0)
                out.pieceTypeAmount[type] = amount;
        return out;
    }
    SGPieceBlock& Block(PieceType type) {
        SGPieceBlock* block = squad_->BlockOf(type);
        EXPECT_NE(block, nullptr) << ToName(type);
        return *block;
    }
    // Into editing mode, faded in.
    void StartEditing() {
        squad_->ChangeSquad();
        Advance(1);
        ASSERT_TRUE(squad_->isChangingSquad());
    }

    log::LogCapture log_;
    BackendProcess backend_;
    GameData data_;
    ManualClock clock_;
    Scheduler scheduler_{clock_};
    ui::Ui ui_{scheduler_};
    ui::Tweens tweens_{scheduler_};
    FocusNotifier focus_;
    BackendClient client_{scheduler_, {backend_.Url(), backend_defaults::kTitleId, {}, 15}};
    BackendClient server_{
        scheduler_,
        {backend_.Url(), backend_defaults::kTitleId, backend_defaults::kDeveloperSecretKey, 15}};
    AppEvents events_;
    std::filesystem::path prefsDir_;
    std::optional<Preferences> prefs_;
    MenuNodes nodes_;
    std::optional<BackendLoader> cloud_;
    std::optional<CollectionManager> squad_;
    std::optional<PieceInfoManager> pieceInfo_;
    std::optional<GeneralMenuManager> menu_;
    std::vector<std::string> sounds_;
    bool marked_ = false;  // a screen marked the records for saving
};

}  // namespace chess::test
