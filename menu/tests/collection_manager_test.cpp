// The squad editor against a real chess-backend: the display order, the two limits of a squad
// that can be saved (the piece count exactly, the power at most), saving, cancelling, the
// default squad for a stored squad over a lowered limit, and kinds not owned. Every change
// that is saved is read back from the backend's store after the auto-save.
#include <gtest/gtest.h>

#include "menu/menu_style.h"
#include "menu/tests/collection_test_rig.h"

namespace chess {
namespace {

using test::CollectionRig;

// Adds nothing to the rig beyond a suite name. A test first changes data_, then calls
// SignInAndStore, which fills cloud_, and then RefreshCollection. Anything that marks a save
// before the sign-in would reach through an empty cloud_.
class CollectionManagerTest : public CollectionRig {};

// Only the listed kinds get an entry, so a case can leave the King or the Pawn out and still
// expect them at the head of the order.
AllPieceTypeParameters KindsWithValues(std::vector<std::pair<PieceType, int>> kinds) {
    AllPieceTypeParameters parameters;
    for (const auto& [type, value] : kinds)
        parameters.piecesParameters[type].value = value;
    return parameters;
}

// A kind left out has no entry at all, not a zero. In the third case below, the Spy and the Bishop
// are missing from the stock and count as not owned.
PiecesAmount Pieces(std::vector<std::pair<PieceType, int>> entries) {
    PiecesAmount pieces;
    for (const auto& [type, amount] : entries)
        pieces.pieceTypeAmount[type] = amount;
    return pieces;
}

TEST(SquadDisplayOrderTest, KindsSortByValueStablyInTheirGroups) {
    using P = PieceType;
    const struct {
        const char* what;
        AllPieceTypeParameters parameters;
        PiecesAmount squad, stock;
        std::vector<PieceType> order;
    } cases[] = {
        {"equal values keep the stored order",
         KindsWithValues(
             {{P::Pawn, 10}, {P::Spy, 30}, {P::Rook, 30}, {P::King, 0}, {P::Knight, 30}}),
         {},
         {},
         {P::King, P::Pawn, P::Spy, P::Rook, P::Knight}},
        {"a kind whose value rises moves behind the lighter ones",
         KindsWithValues({{P::Spy, 31}, {P::Rook, 30}, {P::Knight, 30}}),
         {},
         {},
         {P::King, P::Pawn, P::Rook, P::Knight, P::Spy}},
        {"in the squad, then owned, then not owned",
         KindsWithValues(
             {{P::Queen, 90}, {P::Spy, 20}, {P::Rook, 50}, {P::Knight, 30}, {P::Bishop, 30}}),
         Pieces({{P::Queen, 1}, {P::Knight, 1}}),
         Pieces({{P::Queen, 1}, {P::Knight, 1}, {P::Rook, 2}}),
         {P::King, P::Pawn, P::Knight, P::Queen, P::Rook, P::Spy, P::Bishop}},
    };
    // In the third case the group outranks the value: the Rook at 50 is owned and stands before
    // the Spy at 20, which is not. Inside the squad group the Knight at 30 still precedes the
    // Queen at 90.
    for (const auto& c : cases)
        EXPECT_EQ(SquadDisplayOrder(c.parameters, c.squad, c.stock), c.order) << c.what;
}

TEST_F(CollectionManagerTest, ASquadCanBeSavedOnlyWithTheExactCountAndThePowerWithinTheLimit) {
    // The new player's squad: 8 pieces, 390 with the pawns; a Queen and a Crossbow to spare,
    // the Crossbow one heavier than a Knight.
    data_.piecesInStock.pieceTypeAmount[PieceType::Queen] = 2;
    data_.piecesInStock.pieceTypeAmount[PieceType::Crossbow] = 1;
    data_.allPieceTypeParameters.piecesParameters[PieceType::Crossbow].value = 31;
    data_.allPieceTypeParameters.maxSquadPower = 450;
    // The changed stock, value and limit are in place before the first save, so the store and the
    // live records start out equal.
    SignInAndStore();
    squad_->RefreshCollection();
    Advance(1);
    StartEditing();
    using P = PieceType;
    // The steps act on one squad in turn, each with a single press, so their order fixes the
    // totals: 390 - 30 = 360, + 90 = 450, + 31 = 481, - 30 = 451, - 50 = 401, + 30 = 431.
    const struct {
        const char* what;
        P kind;
        int dif;
        int count, power;
        bool countFits, powerFits;
    } steps[] = {
        {"one piece short", P::Knight, -1, 7, 360, false, true},
        {"the Knight for a Queen: the power exactly at the limit", P::Queen, +1, 8, 450, true,
         true},
        {"one piece over", P::Crossbow, +1, 9, 481, false, false},
        {"the count again, the power one over", P::Bishop, -1, 8, 451, true, false},
        {"a Rook out", P::Rook, -1, 7, 401, false, true},
        {"a Knight in", P::Knight, +1, 8, 431, true, true},
    };
    for (const auto& s : steps) {
        Press(s.dif > 0 ? Block(s.kind).plus().Child(0) : Block(s.kind).minus().Child(0));
        EXPECT_EQ(squad_->piecesAmount(), s.count) << s.what;
        // piecesPower leaves the pawns out, while the table's totals and the shown text include
        // them.
        EXPECT_EQ(squad_->piecesPower() + CollectionManager::kPawnRowPower, s.power) << s.what;
        EXPECT_EQ(squad_->piecesAmountAndMax().text->args[0], std::to_string(s.count) + "/8")
            << s.what;
        EXPECT_EQ(squad_->piecesAmountAndMax().color,
                  s.countFits ? menu_style::mainIconColor : menu_style::warningColor)
            << s.what;
        EXPECT_EQ(squad_->piecesPowerAndMax().color,
                  s.powerFits ? menu_style::goldColor : menu_style::warningColor)
            << s.what;
        EXPECT_EQ(squad_->constraintsBlock().Find("PowerRule")->color,
                  s.powerFits ? menu_style::textColor : menu_style::warningColor)
            << s.what;
        // Both limits must hold for the save button to show, as at 450 and 431. At 451 the count
        // is right and at 401 the power is, yet neither alone is enough.
        EXPECT_EQ(Shown(squad_->confirmSquadChangesButton()), s.countFits && s.powerFits) << s.what;
    }
    EXPECT_EQ(squad_->piecesPowerAndMax().text->args[0], "431/450");
    EXPECT_FALSE(marked_);  // nothing is stored before the save

    // Saved: every editable kind (zeros included), the King 1 and the pawns 0.
    Press(squad_->confirmSquadChangesButton());
    // AutoSave fails at once unless something was marked, so it also proves that the save button
    // marked the records.
    AutoSave();
    const PiecesAmount stored = StoredPieces("PiecesInSquad");
    EXPECT_EQ(stored, data_.piecesInSquad);
    for (const auto& [type, p] : data_.allPieceTypeParameters.piecesParameters)
        EXPECT_NE(stored.pieceTypeAmount.get(type), nullptr) << ToName(type);
    EXPECT_EQ(Count(stored, P::King), 1);
    EXPECT_EQ(Count(stored, P::Pawn), 0);
    // One Queen more, one Bishop and one Rook fewer than at the start, and the Knight back at two.
    // With the King and the Crossbow that makes 2 + 1 + 2 + 1 + 1 + 1 = 8.
    EXPECT_EQ(Count(stored, P::Queen), 2);
    EXPECT_EQ(Count(stored, P::Crossbow), 1);
    EXPECT_EQ(Count(stored, P::Knight), 2);
    EXPECT_EQ(Count(stored, P::Bishop), 1);
    EXPECT_EQ(Count(stored, P::Rook), 1);
    EXPECT_EQ(Count(stored, P::Spy), 0);
    Advance(1);
    EXPECT_FALSE(squad_->isChangingSquad());
    EXPECT_FALSE(Shown(Block(P::Spy).node()));  // viewing mode: only the squad's kinds
    EXPECT_TRUE(Shown(Block(P::Crossbow).node()));
    EXPECT_EQ(Block(P::Queen).countLabel().text->text, "2");
}

TEST_F(CollectionManagerTest, CancelRestoresTheStoredCountsAndTotals) {
    data_.piecesInStock.pieceTypeAmount[PieceType::Crossbow] = 1;
    SignInAndStore();
    squad_->RefreshCollection();
    Advance(1);
    const PiecesAmount before = data_.piecesInSquad;
    StartEditing();
    Press(Block(PieceType::Knight).minus().Child(0));
    Press(Block(PieceType::Knight).minus().Child(0));
    Press(Block(PieceType::Crossbow).plus().Child(0));
    // 8 - 2 + 1 = 7, so the cancel has both removed and added pieces to undo.
    EXPECT_EQ(squad_->piecesAmount(), 7);
    EXPECT_FALSE(marked_);  // an edit in progress is not stored
    Press(squad_->cancelButton());
    Advance(1);
    EXPECT_FALSE(squad_->isChangingSquad());
    EXPECT_EQ(NonZero(data_.piecesInSquad), NonZero(before));
    EXPECT_EQ(squad_->piecesAmount(), 8);
    EXPECT_EQ(squad_->piecesPowerAndMax().text->args[0], "390/450");
    EXPECT_EQ(Block(PieceType::Knight).pieceAmount, 2);
    EXPECT_EQ(Block(PieceType::Crossbow).pieceAmount, 0);
    EXPECT_FALSE(marked_);
    // Read straight from the store: AutoSave would fail here, as nothing was marked.
    EXPECT_EQ(NonZero(StoredPieces("PiecesInSquad")), NonZero(before));
}

TEST_F(CollectionManagerTest, AStoredSquadOverALoweredLimitGivesWayToTheDefaultSquad) {
    data_.piecesInStock.pieceTypeAmount[PieceType::Queen] = 2;
    data_.piecesInSquad.pieceTypeAmount[PieceType::Queen] = 2;
    data_.piecesInSquad.pieceTypeAmount[PieceType::Knight] = 1;  // 450 with the pawns
    // 390 - 30 + 90 = 450 is still allowed when the squad is stored. The limit drops to 449 only
    // afterwards, so the refresh meets a squad that is one over.
    SignInAndStore();
    data_.allPieceTypeParameters.maxSquadPower = 449;
    squad_->RefreshCollection();
    Advance(1);
    EXPECT_EQ(NonZero(data_.piecesInSquad), NonZero(data_.defaultSquad));
    EXPECT_EQ(squad_->piecesPowerAndMax().text->args[0], "390/449");
    EXPECT_EQ(squad_->piecesPowerAndMax().color, menu_style::goldColor);
    // Passes only if the refresh itself marked the replaced squad for saving, as the test presses
    // nothing.
    AutoSave();
    EXPECT_EQ(NonZero(StoredPieces("PiecesInSquad")), NonZero(data_.defaultSquad));
}

TEST_F(CollectionManagerTest, KindsNotOwnedShowOnlyWhileEditingLastAndLocked) {
    SignInAndStore();
    squad_->RefreshCollection();
    Advance(1);
    SGPieceBlock& spy = Block(PieceType::Spy);
    EXPECT_FALSE(Shown(spy.node()));
    const auto& blocks = squad_->collectionPieceBlocks();
    StartEditing();
    EXPECT_TRUE(Shown(spy.node()));
    EXPECT_EQ(spy.countLabel().text->text, "0/0");
    for (ui::Node* control : {&spy.plus(), &spy.minus()}) {
        EXPECT_FLOAT_EQ(control->opacity, 0.1f);
        EXPECT_FALSE(control->interactable);
    }
    // The owned kinds come first: every kind after the first one not owned is not owned.
    bool notOwned = false;
    for (const SGPieceBlock* block : blocks) {
        // The flag latches at the first kind with a maximum of 0. An owned kind after it would
        // compare false with true and fail.
        notOwned = notOwned || block->pieceAmountMax == 0;
        EXPECT_EQ(block->pieceAmountMax == 0, notOwned) << ToName(block->pieceType);
    }
    // The King and the Pawn lead with their fixed counts and no controls.
    EXPECT_EQ(squad_->kingBlock()->countLabel().text->text, "1");
    // The pawns show 8 although a saved squad holds 0 for them.
    EXPECT_EQ(squad_->pawnBlock()->countLabel().text->text, "8");
    EXPECT_FALSE(Shown(squad_->kingBlock()->plus()));
    EXPECT_EQ(&squad_->kingBlock()->node().Parent()->Child(1), &squad_->pawnBlock()->node());
}

TEST_F(CollectionManagerTest, TheChangeSquadStepOfTheGuidePassesOnlyOnceEditingIsShown) {
    SignInAndStore();
    data_.mainData.tutorialStage = TutorialStage::ChangeSquad;
    menu_->OnReadyToPlay();
    ASSERT_EQ(data_.mainData.tutorialStage, TutorialStage::ChangeSquad);
    // ChangeSquad is called directly because StartEditing would run the clock a whole second and
    // skip the moment in mid-fade. The rig gives the guide no button for this step, so the advance
    // has to come through the editor's chooseNextTutorialButton link.
    squad_->ChangeSquad();
    Advance(0.1);
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::ChangeSquad);  // still fading
    Advance(1);
    EXPECT_EQ(data_.mainData.tutorialStage, TutorialStage::ShowNewPieceInfo);
}

}  // namespace
}  // namespace chess
