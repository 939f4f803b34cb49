// The marks a player reads on the match board: dots on free legal places and rings around the
// pieces a move would capture, in a colour that stands out on every place colour; the rank and
// file labels at the board's edges; and the tint of the own King's place while it can be taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match_screen/tests/scene_fakes.h"

namespace chess {
namespace {

using testing::SceneFixture;
using testing::Sparse;

// The relative luminance and contrast ratio of two colours, as accessibility guides define them.
double Luminance(const ui::Color& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double Contrast(const ui::Color& a, const ui::Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const ui::Node* MarkerAt(BoardScreenView& view, int row, int column) {
    const ui::Vec2 center = view.PlaceCenter(row, column);
    ui::Node& pieces = view.PiecesNode();
    for (size_t i = 0; i < pieces.ChildCount(); ++i)
        if (pieces.Child(i).name == "Marker" && pieces.Child(i).position == center)
            return &pieces.Child(i);
    return nullptr;
}

TEST(BoardMarksTest, FreePlacesGetADotAndCapturesARingAroundThePiece) {
    SceneFixture f;
    f.Load(Sparse({{0, 4, "W6"}, {7, 7, "B6"}, {0, 0, "W4"}, {3, 0, "B1"}}));
    f.board.PlaceAt(0, 0).OnClick();
    BoardScreenView& view = f.manager->View();
    for (int row : {1, 2}) {
        const ui::Node* free = MarkerAt(view, row, 0);
        ASSERT_NE(free, nullptr) << row;
        EXPECT_NE(free->Find("Dot"), nullptr);
        EXPECT_EQ(free->Find("Ring"), nullptr);
    }
    const ui::Node* capture = MarkerAt(view, 3, 0);
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(capture->Find("Ring"), nullptr);
    EXPECT_EQ(capture->Find("Dot"), nullptr);
    // The ring lies around the piece: as wide as the place, the piece inside it.
    EXPECT_FLOAT_EQ(capture->size.x, view.placeSize());
    EXPECT_LT(view.pieceSize(), view.placeSize() * 0.9f);
    EXPECT_EQ(capture->Find("Ring")->color, BoardScreenStyle{}.markerColor);
}

TEST(BoardMarksTest, TheMarksStandOutOnEveryPlaceColour) {
    const BoardScreenStyle style;
    const BoardColors& colors = style.placeColors;
    for (const Color& place : {colors.placeWhite, colors.placeBlack, colors.placeTurnColor,
                               colors.LastTurnColor(true), colors.LastTurnColor(false)})
        EXPECT_GE(Contrast(style.markerColor, ToUiColor(place)), 3.0)
            << place.r << " " << place.g << " " << place.b;
}

TEST(BoardMarksTest, TheEdgesCarryRankAndFileLabelsForEachPointOfView) {
    struct Case {
        GameColor side;
        // The labels of the bottom-left place and of the top-left and bottom-right places.
        std::string bottomLeftFile, bottomLeftRank, topLeftRank, bottomRightFile;
    };
    for (const Case& c :
         {Case{GameColor::White, "a", "1", "8", "h"}, Case{GameColor::Black, "h", "8", "1", "a"}}) {
        SceneFixture f;
        f.Load(Sparse({{0, 4, "W6"}, {7, 4, "B6"}}), c.side);
        BoardScreenView& view = f.manager->View();
        const bool white = c.side == GameColor::White;
        // White sees row 0 at the bottom and column 0 on the right.
        const ui::Node* bottomLeft = view.PlaceNode(white ? 0 : 7, white ? 7 : 0);
        const ui::Node* topLeft = view.PlaceNode(white ? 7 : 0, white ? 7 : 0);
        const ui::Node* bottomRight = view.PlaceNode(white ? 0 : 7, white ? 0 : 7);
        ASSERT_NE(bottomLeft->Find("FileLabel"), nullptr);
        EXPECT_EQ(bottomLeft->Find("FileLabel")->DisplayedText(), c.bottomLeftFile);
        EXPECT_EQ(bottomLeft->Find("RankLabel")->DisplayedText(), c.bottomLeftRank);
        EXPECT_EQ(topLeft->Find("RankLabel")->DisplayedText(), c.topLeftRank);
        EXPECT_EQ(topLeft->Find("FileLabel"), nullptr);
        EXPECT_EQ(bottomRight->Find("FileLabel")->DisplayedText(), c.bottomRightFile);
        EXPECT_EQ(bottomRight->Find("RankLabel"), nullptr);
        int ranks = 0, files = 0;
        for (const Place& place : f.board.Places()) {
            const ui::Node* node = view.PlaceNode(place.positionNumber, place.positionSymbol);
            ranks += node->Find("RankLabel") != nullptr;
            files += node->Find("FileLabel") != nullptr;
        }
        EXPECT_EQ(ranks, 8);
        EXPECT_EQ(files, 8);
    }
}

TEST(BoardMarksTest, TheOwnKingsPlaceIsTintedWhileItCanBeTaken) {
    struct Case {
        const char* what;
        std::string position;
        bool option;
        bool tinted;
    };
    const Case cases[] = {
        {"a Rook on the King's file", Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {5, 4, "B4"}}), true,
         true},
        {"the Rook beside the file", Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {5, 3, "B4"}}), true,
         false},
        {"an own piece in between",
         Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {5, 4, "B4"}, {2, 4, "W4"}}), true, false},
        {"the option turned off", Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {5, 4, "B4"}}), false, false},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        f.device.showKingThreat = c.option;
        f.Load(c.position);
        const ui::Node* king = f.manager->View().PlaceNode(0, 4);
        EXPECT_EQ(king->Find("KingThreat") != nullptr, c.tinted) << c.what;
    }
}

TEST(BoardMarksTest, TheKingTintFollowsTheMovesAndGoesAtTheEnd) {
    SceneFixture f;
    f.Load(Sparse({{0, 4, "W6"}, {7, 7, "B6"}, {5, 3, "B4"}, {0, 0, "W4"}}));
    const ui::Node* king = f.manager->View().PlaceNode(0, 4);
    EXPECT_EQ(king->Find("KingThreat"), nullptr);
    // The black Rook steps onto the King's file: the warning appears after the move.
    f.board.MakeMove({{5, 3}, {5, 4}, 0});
    f.Advance(0.1);
    EXPECT_NE(king->Find("KingThreat"), nullptr);
    // The white Rook blocks the file: the warning goes.
    f.board.MakeMove({{0, 0}, {0, 1}, 0});
    f.board.MakeMove({{0, 1}, {3, 1}, 0});
    f.board.MakeMove({{3, 1}, {3, 4}, 0});
    f.Advance(0.1);
    EXPECT_EQ(king->Find("KingThreat"), nullptr);
    f.board.MakeMove({{3, 4}, {3, 0}, 0});
    f.Advance(0.1);
    ASSERT_NE(king->Find("KingThreat"), nullptr);
    f.manager->GameEnd(GameColor::White, GameEndReason::Resign, {}, {});
    f.Advance(0.1);
    EXPECT_EQ(king->Find("KingThreat"), nullptr);
}

}  // namespace
}  // namespace chess
