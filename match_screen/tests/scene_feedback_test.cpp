// What the match screen tells a player who waits, offers, runs out of time or reaches the end:
// the waiting note and its way out, the standing draw offer, the note of a move played for the
// player, a reason line for every ending, and the final board after the end panel.

#include <gtest/gtest.h>

#include <algorithm>

#include "match_screen/tests/scene_fakes.h"

namespace chess {
namespace {

using testing::SceneFixture;
using testing::Sparse;

// Each entry is a row, a column and a piece code, where 6 is a King and 4 a Rook. White has a King
// at 0,4 and a Rook at 0,0 against a lone Black King at 7,4.
std::string KingsAndRook() {
    return Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {0, 0, "W4"}});
}

// Rectangles that merely share an edge have a common part of zero width or height and do not count
// as overlapping.
bool Overlaps(const ui::Rect& a, const ui::Rect& b) {
    const ui::Rect common = a.Intersect(b);
    return common.width > 0 && common.height > 0;
}

// Searches depth first and stops at an inactive node, so an active child under a hidden parent is
// not found. Parents above the starting node are not looked at.
bool AnyActive(const ui::Node& node, const std::string& name) {
    if (!node.active)
        return false;
    if (node.name == name)
        return true;
    for (size_t i = 0; i < node.ChildCount(); ++i)
        if (AnyActive(node.Child(i), name))
            return true;
    return false;
}

TEST(SceneFeedbackTest, AnOpponentWhoNeverArrivesIsShownOverTheLoadingScreenWithAWayOut) {
    SceneFixture f;
    f.match.players = 1;
    f.match.hasGameManager = false;
    f.manager->StartClient();
    // 14.9 and then 0.2 more seconds put the two checks on either side of a 15 second wait.
    f.Advance(14.9);
    EXPECT_FALSE(f.N().opponentDisconnected->active);
    f.Advance(0.2);
    // Drawn above the loading overlay, which still covers the screen.
    ASSERT_TRUE(f.N().opponentDisconnected->IsActiveInHierarchy());
    EXPECT_GT(f.N().waitingBlock->SiblingIndex(), f.N().canvasLoading->SiblingIndex());
    EXPECT_FLOAT_EQ(f.N().opponentDisconnected->OpacityInHierarchy(), 1);
    EXPECT_TRUE(f.N().buttonLeaveWaiting->IsActiveInHierarchy());
    // The tap is aimed at the control's place on the screen instead of calling the manager, so the
    // control's position and its link to the action are tested too.
    f.ui.Tap(f.N().buttonLeaveWaiting->WorldRect().Center());
    f.Advance(1);
    EXPECT_EQ(f.device.scenes, std::vector<std::string>{"Menu"});
}

TEST(SceneFeedbackTest, TheWaitingNoteCoversNoPlaceOfTheBoard) {
    SceneFixture f;
    // The game manager is present here, unlike in the test above, so the board can load while the
    // second player is still missing.
    f.match.players = 1;
    f.manager->StartClient();
    f.Load(KingsAndRook());
    f.Advance(16);
    ASSERT_TRUE(f.N().opponentDisconnected->IsActiveInHierarchy());
    EXPECT_FALSE(f.N().buttonLeaveWaiting->active);  // the board is there: the bar has controls
    const ui::Rect note = f.N().opponentDisconnected->WorldRect();
    EXPECT_FALSE(Overlaps(note, f.manager->View().BoardNode().WorldRect()));
    EXPECT_FALSE(Overlaps(note, f.N().myBlock->WorldRect()));
}

TEST(SceneFeedbackTest, AConnectionLostBeforeTheBoardEndsWithTheDisconnectionPanel) {
    SceneFixture f;
    // Load is not called in this test, so the end panel has to appear on a screen that never got a
    // position.
    f.match.hasGameManager = false;
    f.manager->StartClient();
    f.manager->Disconnected();
    // Two seconds cover the one second pause before a lost connection ends the game, and the fades
    // after it.
    f.Advance(2);
    EXPECT_TRUE(f.manager->isGameEnded());
    EXPECT_FLOAT_EQ(f.N().canvas->opacity, 1);
    EXPECT_FLOAT_EQ(f.N().canvasLoading->opacity, 0);
    EXPECT_TRUE(f.N().endGameArea->IsActiveInHierarchy());
    EXPECT_TRUE(f.N().gameEndDisconnect->active);
    EXPECT_FALSE(f.N().rateRow->active);  // no empty rating line
    f.manager->CloseEndGameBlock();
    EXPECT_TRUE(f.N().buttonGoToMenu->IsActiveInHierarchy());
}

TEST(SceneFeedbackTest, ADrawOfferIsShownToStandAtOnceAndTheMarkGoesWithTheMenu) {
    SceneFixture f;
    f.Load(KingsAndRook());
    f.manager->ShowOptions();
    // No time is advanced before the next checks, so the mark has to replace the entry within the
    // call itself.
    f.manager->OfferDraw();
    EXPECT_TRUE(f.N().drawSent->IsActiveInHierarchy());
    EXPECT_FALSE(f.N().buttonOfferDraw->active);
    // Tapping a piece closes the menu, the mark with it.
    f.board.PlaceAt(0, 0).OnClick();
    EXPECT_FALSE(f.N().drawSent->active);
    // The offer still stands when the menu opens again, so the mark comes back in place of the
    // offer entry.
    f.manager->ShowOptions();
    EXPECT_TRUE(f.N().drawSent->active);
    // The game ends with the menu open and the offer standing, the state in which a leftover mark
    // could show beside the final board.
    f.manager->GameEnd(GameColor::Black, GameEndReason::Resign, {}, {});
    f.Advance(1);
    f.manager->CloseEndGameBlock();
    EXPECT_FALSE(f.N().drawSent->active);
}

TEST(SceneFeedbackTest, AMovePlayedForThePlayerOutOfTimeIsNotedForAMoment) {
    SceneFixture f;
    f.Load(KingsAndRook());
    f.manager->ShowRandomMoveNote();
    EXPECT_TRUE(f.N().randomMoveNote->IsActiveInHierarchy());
    EXPECT_EQ(f.N().randomMoveNote->Find("Text")->text->key, "Match_RandomMove");
    // The checks fall at 3.9 and 4.1 seconds, so the note has to last about 4 seconds.
    f.Advance(3.9);
    EXPECT_TRUE(f.N().randomMoveNote->active);
    f.Advance(0.2);
    EXPECT_FALSE(f.N().randomMoveNote->active);
}

TEST(SceneFeedbackTest, EveryEndingHasItsReasonLine) {
    struct Case {
        GameEndReason reason;
        // A pointer to a member of MatchScreenNodes, so one table can name a different node for
        // each reason and the loop can read it from each fixture's own nodes.
        ui::Node* MatchScreenNodes::*note;
    };
    const Case cases[] = {
        {GameEndReason::KingIsDefeated, &MatchScreenNodes::gameEndKing},
        {GameEndReason::Resign, &MatchScreenNodes::gameEndResign},
        {GameEndReason::Draw, &MatchScreenNodes::gameEndDraw},
        {GameEndReason::Disconnect, &MatchScreenNodes::gameEndDisconnect},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        f.Load(KingsAndRook());
        f.manager->GameEnd(GameColor::Black, c.reason, {}, {});
        // Goes through the whole table again for each ending: for Resign the resign line must be
        // active and the King, draw and disconnection lines must not.
        for (const Case& other : cases)
            EXPECT_EQ((f.N().*other.note)->active, other.note == c.note);
    }
}

TEST(SceneFeedbackTest, TheEndPanelIsAsTallAsWhatItShows) {
    SceneFixture f;
    f.Load(KingsAndRook());
    f.manager->GameEnd(GameColor::Black, GameEndReason::KingIsDefeated, {}, {});
    f.Advance(1);
    const ui::Rect panel = f.N().endGameArea->WorldRect();
    const ui::Rect close = f.N().buttonCloseEndGame->WorldRect();
    // Collects the largest bottom edge, y plus height, of the lines shown, so the result does not
    // depend on which of them stands last.
    float lowestText = 0;
    for (ui::Node* shown :
         {f.N().gameResult, f.N().rateRow, f.N().gameEndKing, f.N().rewardsRibbonPointsGO})
        lowestText = std::max(lowestText, shown->WorldRect().y + shown->WorldRect().height);
    // The close control follows the last shown line; the panel ends under the control.
    EXPECT_LT(close.y - lowestText, 30);
    EXPECT_LT(panel.y + panel.height - (close.y + close.height), 40);
}

TEST(SceneFeedbackTest, AfterTheEndPanelTheBoardIsBareAndTheNamesShowTheNewRatings) {
    SceneFixture f;
    f.Load(KingsAndRook());
    f.board.PlaceAt(0, 0).OnClick();  // the Rook, its places marked
    ASSERT_TRUE(AnyActive(f.manager->View().PiecesNode(), "Marker"));
    // GameEnd takes White's result first. The fixture plays White, so 1512 belongs beside the own
    // name and 1468 beside the rival's.
    GameEndPlayerInfo white, black;
    white.rate = 1512;
    black.rate = 1468;
    f.manager->GameEnd(GameColor::Black, GameEndReason::KingIsDefeated, white, black);
    f.Advance(1);
    f.manager->CloseEndGameBlock();
    f.Advance(1);
    EXPECT_EQ(f.board.input().selectedPlace(), nullptr);
    EXPECT_FALSE(AnyActive(f.manager->View().PiecesNode(), "Marker"));
    EXPECT_EQ(f.N().myNameRate->DisplayedText(), "N (1512)");
    EXPECT_EQ(f.N().opponentNameRate->DisplayedText(), "Rival (1468)");
}

}  // namespace
}  // namespace chess
