#pragma once
// CollectionManager: the squad editor on the start-game tab. In viewing mode it shows the
// pieces of the stored squad; in editing mode every piece kind with the number owned, and the
// player chooses how many of each go into the squad: exactly maxPiecesAmount pieces (the King
// included, the pawns not counted) whose power plus the pawn row's 80 stays within
// maxSquadPower. Saving stores the counts as the squad every match starts from; the editor
// only marks the records for the cloud save, it never talks to the game backend. A stored
// squad over the power limit is replaced by the default squad at the next refresh.
//
// Node structure under the start-game area:
//   Column                       startGameCG: faded out and in around every rebuild
//     Title, Rating, Dust
//     SquadParameters            piecesAmountAndMax ("Count"), piecesPowerAndMax ("Power"),
//                                ConstraintsBlock (the two rules, each red while broken)
//     Collection                 collectionScrollRect; Content holds the rows ("Row"), two
//                                SGPieceBlocks each; TopFade and BottomFade over it
//     ChangeSquad, Play          viewing mode
//     EditingControls            Cancel, Save (confirmSquadChangesButton); editing mode

#include <functional>
#include <memory>
#include <vector>

#include "data/game_data.h"
#include "match_screen/board_screen_view.h"
#include "menu/sg_piece_block.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/tween.h"

namespace chess {

// What the editor reaches outside itself. Empty hooks are left out.
struct CollectionLinks {
    std::function<void()> markForSave;                 // isNeedToSave of the cloud save
    std::function<void()> playMainButtonSound;         // the menu shell's button sound
    std::function<void(const char*)> playSound;        // a block's changeAmountSound
    std::function<void()> hidePieceInfoArea;           // the piece panel, closed at a refresh
    std::function<void(SGPieceBlock&)> loadPieceInfo;  // a block's picture was tapped
    std::function<bool()> isAnimationCompleted;        // no tab slide is running
    std::function<void()> chooseNextTutorialButton;
};

struct CollectionSettings {
    // The board set-up puts one squad piece on each column of the back rank.
    int maxPiecesAmount = 8;
    double smoothCollectionShowSpeed = 0.25;
    const char* changeAmountSound = "amount_change";
};

class CollectionManager {
  public:
    // The eight pawns count as this much power together; the King adds nothing.
    static constexpr int kPawnRowPower = 80;

    CollectionManager(ui::Node& startGameArea, GameData& data, ui::Tweens& tweens,
                      Scheduler& scheduler, CollectionLinks links, CollectionSettings settings = {},
                      BoardScreenStyle pieceStyle = {});
    ~CollectionManager();
    CollectionManager(const CollectionManager&) = delete;
    CollectionManager& operator=(const CollectionManager&) = delete;

    // Rebuilds the list in viewing mode from the stored records.
    void RefreshCollection();
    // Fades the start-game area out, then RefreshCollection.
    void RefreshCollectionWithHide();
    // Fades the start-game area out, then enters editing mode.
    void ChangeSquad();
    void CancelChanges();
    // Stores the edited counts as the squad (the save control is shown only for a valid one).
    void SaveSquad();
    void MakeSquadDefault();
    void ChangePieceTotals(SGPieceBlock& pieceBlock, int amount);
    // Shows the rating and the dust as they stand.
    void ShowPlayerResources();

    bool isChangingSquad() const { return isChangingSquad_; }
    int piecesAmount() const { return piecesAmount_; }
    int piecesPower() const { return piecesPower_; }
    int maxPiecesAmount() const { return settings_.maxPiecesAmount; }
    SGPieceBlock* kingBlock() const { return kingBlock_; }
    SGPieceBlock* pawnBlock() const { return pawnBlock_; }
    const std::vector<SGPieceBlock*>& collectionPieceBlocks() const {
        return collectionPieceBlocks_;
    }
    // The block of a kind, or nullptr.
    SGPieceBlock* BlockOf(PieceType type) const;

    ui::Node& startGameCG() const { return *column_; }
    ui::Node& squadParameters() const { return *squadParameters_; }
    ui::Node& collectionScrollRect() const { return *collectionScrollRect_; }
    ui::Node& piecesAmountAndMax() const { return *piecesAmountAndMax_; }
    ui::Node& piecesPowerAndMax() const { return *piecesPowerAndMax_; }
    ui::Node& constraintsBlock() const { return *constraintsBlock_; }
    ui::Node& changeSquadButton() const { return *changeSquadButton_; }
    ui::Node& confirmSquadChangesButton() const { return *confirmSquadChangesButton_; }
    ui::Node& cancelButton() const { return *cancelButton_; }
    ui::Node& playButton() const { return *playButton_; }

  private:
    void SetSquadChangingMode(bool changing);
    std::vector<PieceType> LoadPiecesOrder() const;
    void LoadPiecesBlocks(const std::vector<PieceType>& order);
    void LoadPiecesAmounts();
    // The totals against their limits, and the save control while both hold.
    void ShowTotals();
    void HideEmptyRaws();
    void ChangingSquad();
    // Scrolls to the top and fades the area in; then the tutorial check.
    void NormalizePosition();
    void CheckTutorial();
    void FadeOutThen(std::function<void()> then);
    int PowerWithPawns() const { return piecesPower_ + kPawnRowPower; }

    GameData& data_;
    ui::Tweens& tweens_;
    Scheduler& scheduler_;
    CollectionLinks links_;
    CollectionSettings settings_;
    BoardScreenStyle pieceStyle_;
    RoutineGroup routines_;

    ui::Node* column_;
    ui::Node* rating_;
    ui::Node* dust_;
    ui::Node* squadParameters_;
    ui::Node* piecesAmountAndMax_;
    ui::Node* piecesPowerAndMax_;
    ui::Node* constraintsBlock_;
    ui::Node* countRule_;
    ui::Node* powerRule_;
    ui::Node* collectionScrollRect_;
    ui::Node* contentPieceBlocks_;
    ui::Node* topFade_;
    ui::Node* bottomFade_;
    ui::Node* changeSquadButton_;
    ui::Node* playButton_;
    ui::Node* editingControls_;
    ui::Node* cancelButton_;
    ui::Node* confirmSquadChangesButton_;

    bool isChangingSquad_ = false;
    int piecesAmount_ = 0;
    int piecesPower_ = 0;
    std::vector<std::unique_ptr<SGPieceBlock>> blocks_;  // every block of the list
    SGPieceBlock* kingBlock_ = nullptr;
    SGPieceBlock* pawnBlock_ = nullptr;
    std::vector<SGPieceBlock*> collectionPieceBlocks_;
};

// The squad's display order: the kinds of piecesParameters sorted by value (a stable
// three-way sort), the King and the Pawn first, then the kinds in the squad, the kinds owned
// but not in it, and the kinds not owned.
std::vector<PieceType> SquadDisplayOrder(const AllPieceTypeParameters& parameters,
                                         const PiecesAmount& squad, const PiecesAmount& stock);

}  // namespace chess
