// The piece panel with crafting against a real chess-backend: creating with the dust exactly
// the cost and one short, the destroy limit (stops only at equality), destroying the last piece
// of a kind the squad holds, the King's and the Pawn's panels, the resources blink, and the
// "PieceChanged" event only after the menu guide. Every change is read back from the
// backend's store after the auto-save.
#include <gtest/gtest.h>

#include "menu/menu_style.h"
#include "menu/tests/collection_test_rig.h"

namespace chess {
namespace {

class PieceInfoManagerTest : public test::CollectionRig {
  protected:
    // The editor refreshed, in editing mode (where every kind is shown), and the kind's panel
    // opened and slid in.
    void Open(PieceType type) {
        squad_->RefreshCollection();
        Advance(1);
        StartEditing();
        Press(Block(type).clickOnFigureButtonTransform().Child(0));
        Advance(1);
        ASSERT_TRUE(Shown(pieceInfo_->pieceInfoArea()));
        ASSERT_FLOAT_EQ(pieceInfo_->pieceInfoArea().position.x, 0);
    }
    int Cost(PieceType type) const {
        const auto rareness = data_.allPieceTypeParameters.piecesParameters.get(type)->rarenessType;
        return data_.allRarenessTypeParameters.allRarenessTypeParameters.get(rareness)->createCost;
    }
    int Value(PieceType type) const {
        const auto rareness = data_.allPieceTypeParameters.piecesParameters.get(type)->rarenessType;
        return data_.allRarenessTypeParameters.allRarenessTypeParameters.get(rareness)
            ->destroyValue;
    }
    bool Allowed(const ui::Node& control) const {
        return control.interactable && control.color.a == 0.3f;
    }
};

TEST_F(PieceInfoManagerTest, CreatingTakesTheWholeCostAndNotOneDustLess) {
    const int cost = Cost(PieceType::Knight);
    for (const int dust : {cost - 1, cost}) {
        data_.mainData.dustAmount = dust;
        SignInAndStore();
        Open(PieceType::Knight);
        EXPECT_EQ(pieceInfo_->createDustText().text->text, "-" + std::to_string(cost));
        EXPECT_EQ(pieceInfo_->destroyDustText().text->text,
                  "+" + std::to_string(Value(PieceType::Knight)));
        EXPECT_EQ(Allowed(pieceInfo_->createCG()), dust >= cost) << dust;
        EXPECT_EQ(Shown(pieceInfo_->createRefusal()), dust < cost) << dust;
        EXPECT_EQ(pieceInfo_->createDustText().color,
                  dust >= cost ? ui::Color::Hex(0x3d6ea8) : menu_style::warningColor);
        pieceInfo_->CreatePiece();  // what the control does, refused or not
        if (dust < cost) {
            EXPECT_EQ(data_.mainData.dustAmount, dust);
            EXPECT_EQ(Count(data_.piecesInStock, PieceType::Knight), 2);
            EXPECT_FALSE(marked_);
            EXPECT_EQ(pieceInfo_->createRefusal().text->key, "Craft_NotEnoughDust");
            continue;
        }
        EXPECT_EQ(data_.mainData.dustAmount, 0);
        EXPECT_EQ(Count(data_.piecesInStock, PieceType::Knight), 3);
        EXPECT_FALSE(Allowed(pieceInfo_->createCG()));
        EXPECT_EQ(Block(PieceType::Knight).countLabel().text->text, "2/3");
        // The resources line shows the old values until its blink ends.
        EXPECT_EQ(pieceInfo_->resourcesPieceAmount().text->args[0], "2");
        Advance(1);
        EXPECT_EQ(pieceInfo_->resourcesPieceAmount().text->args[0], "3");
        EXPECT_EQ(pieceInfo_->resourcesDustAmount().text->args[0], "0");
        EXPECT_FLOAT_EQ(pieceInfo_->resourcesDustAmount().opacity, 1);
        AutoSave();
        EXPECT_EQ(Count(StoredPieces("PiecesInStock"), PieceType::Knight), 3);
        EXPECT_EQ(StoredDust(), 0);
    }
}

TEST_F(PieceInfoManagerTest, DestroyingStopsAtTheLimitExactlyAndAtZero) {
    using P = PieceType;
    data_.destroyConstraints.pieceTypeAmount[P::Knight] = 2;
    data_.destroyConstraints.pieceTypeAmount[P::Crossbow] = 2;
    data_.piecesInStock.pieceTypeAmount[P::Knight] = 3;
    data_.piecesInStock.pieceTypeAmount[P::Crossbow] = 1;
    SignInAndStore();
    const struct {
        P kind;
        int owned;        // before the destroy
        bool allowed;     // a destroy is allowed
        const char* why;  // the refusal shown when it is not
    } steps[] = {
        {P::Knight, 3, true, ""},
        {P::Knight, 2, false, "Craft_KeepAtLeast"},
        {P::Crossbow, 1, true, ""},  // below its limit: the limit stops only at equality
        {P::Crossbow, 0, false, "Craft_NoneOwned"},
    };
    int dust = data_.mainData.dustAmount;
    for (const auto& s : steps) {
        if (pieceInfo_->currentPieceType() != s.kind)
            Open(s.kind);
        ASSERT_EQ(Count(data_.piecesInStock, s.kind), s.owned);
        EXPECT_EQ(Allowed(pieceInfo_->destroyCG()), s.allowed) << ToName(s.kind) << s.owned;
        EXPECT_EQ(pieceInfo_->destroyPieceText().color,
                  s.allowed ? menu_style::mainIconColor : menu_style::warningColor);
        EXPECT_EQ(Shown(pieceInfo_->destroyRefusal()), !s.allowed);
        if (!s.allowed) {
            EXPECT_EQ(pieceInfo_->destroyRefusal().text->key, s.why);
            pieceInfo_->DestroyPiece();
            EXPECT_EQ(Count(data_.piecesInStock, s.kind), s.owned);
            continue;
        }
        pieceInfo_->DestroyPiece();
        dust += Value(s.kind);
        EXPECT_EQ(Count(data_.piecesInStock, s.kind), s.owned - 1);
        EXPECT_EQ(data_.mainData.dustAmount, dust);
        Advance(1);
    }
    AutoSave();
    const PiecesAmount stock = StoredPieces("PiecesInStock");
    EXPECT_EQ(Count(stock, P::Knight), 2);
    EXPECT_EQ(Count(stock, P::Crossbow), 0);
    EXPECT_EQ(StoredDust(), dust);
    EXPECT_TRUE(Shown(pieceInfo_->pieceInfoArea()));  // the squad kept its pieces
}

TEST_F(PieceInfoManagerTest, DestroyingAPieceTheSquadHoldsInstallsTheDefaultSquad) {
    data_.piecesInStock.pieceTypeAmount[PieceType::Crossbow] = 1;
    data_.piecesInSquad.pieceTypeAmount[PieceType::Crossbow] = 1;
    data_.piecesInSquad.pieceTypeAmount[PieceType::Knight] = 1;
    SignInAndStore();
    Open(PieceType::Crossbow);
    pieceInfo_->DestroyPiece();
    EXPECT_EQ(NonZero(data_.piecesInSquad), NonZero(data_.defaultSquad));
    Advance(1);
    EXPECT_FALSE(Shown(pieceInfo_->pieceInfoArea()));  // the refresh closed the panel
    EXPECT_FALSE(Shown(Block(PieceType::Crossbow).node()));
    AutoSave();
    EXPECT_EQ(NonZero(StoredPieces("PiecesInSquad")), NonZero(data_.defaultSquad));
    EXPECT_EQ(Count(StoredPieces("PiecesInStock"), PieceType::Crossbow), 0);
}

TEST_F(PieceInfoManagerTest, TheKingAndThePawnShowTheirDescriptionWithoutCrafting) {
    SignInAndStore();
    for (PieceType type : {PieceType::King, PieceType::Pawn, PieceType::Knight}) {
        Open(type);
        const bool crafted = type == PieceType::Knight;
        EXPECT_EQ(Shown(pieceInfo_->createDestroyBlock()), crafted) << ToName(type);
        // The description follows the fixed first element.
        EXPECT_GT(pieceInfo_->pieceDescriptionScrollRect().Find("Content")->ChildCount(), 1u);
        EXPECT_EQ(pieceInfo_->pieceInfoArea().Find("Title")->text->key,
                  data_.allPieceTypeParameters.piecesParameters.get(type)->pieceNameKey);
        pieceInfo_->pieceInfoArea().Find("CloseBlock/Close")->button->onClick();
        Advance(1);
        EXPECT_FALSE(Shown(pieceInfo_->pieceInfoArea()));
    }
}

TEST_F(PieceInfoManagerTest, ThePieceChangedEventIsWrittenOnlyOnceTheGuideIsPassed) {
    data_.mainData.dustAmount = 2 * Cost(PieceType::Rook);
    SignInAndStore();
    data_.mainData.tutorialStage = TutorialStage::SquadResources1;
    Open(PieceType::Rook);
    pieceInfo_->CreatePiece();
    data_.mainData.tutorialStage = TutorialStage::TutorialPassed;
    pieceInfo_->DestroyPiece();
    ASSERT_TRUE(Run([&] { return log_.Contains("Event piece changed"); }));
    const auto events = StoredEvents("PieceChanged");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(events[0]),
              nlohmann::json({{"pieceType", ToNumber(PieceType::Rook)}, {"pieceDiff", -1}}));
    // The crafting during the guide was stored all the same.
    AutoSave();
    EXPECT_EQ(Count(StoredPieces("PiecesInStock"), PieceType::Rook), 2);
    EXPECT_EQ(StoredDust(), Cost(PieceType::Rook) + Value(PieceType::Rook));
}

}  // namespace
}  // namespace chess
