// The board's picture, driven by a real board: rows and places for each point of view, pieces
// tinted by side, slides (two-leg moves through their corner), promotions without a slide,
// last-move colours, markers above the pieces, the Spy's appearance, the Princess's number, and
// taps that reach the board.

#include <gtest/gtest.h>

#include <cmath>

#include "board/board.h"
#include "match_screen/board_screen_view.h"
#include "match_screen/tests/screen_test_support.h"

namespace chess {
namespace {

using testing::At;
using testing::ParseOrFail;
using testing::Sparse;

// Ties a real board to the view under test, so the tests act on the board and read the result from
// the nodes. The board is attached while still empty and positions are loaded afterwards, so every
// picture a test finds was made by the view following the board.
struct ViewFixture : testing::ScreenFixture {
    explicit ViewFixture(ui::Vec2 canvas = {540, 960})
        : view(ui.Root(), tweens, gameData, BoardScreenStyle{}, canvas) {
        view.Attach(board);
    }
    void Load(const std::string& text, GameColor playerColor = GameColor::White) {
        // A fatal assertion leaves only this helper, not the test that called it, so a test with a
        // bad position still runs on and fails further down too.
        ASSERT_TRUE(board.LoadPosition(ParseOrFail(text), playerColor));
    }
    // Fatal assertions need a void function, so a missing piece or node is recorded with EXPECT
    // and answered with {-1, -1}, a point that is no place's centre.
    ui::Vec2 PiecePosition(int row, int column) {
        Piece* piece = board.PlaceAt(row, column).piece;
        EXPECT_NE(piece, nullptr);
        ui::Node* node = piece ? view.PieceNode(*piece) : nullptr;
        EXPECT_NE(node, nullptr);
        return node ? node->position : ui::Vec2{-1, -1};
    }
    // Pieces and markers are children of the same node, so they are told apart by name.
    size_t Markers() {
        size_t count = 0;
        for (size_t i = 0; i < view.PiecesNode().ChildCount(); ++i)
            count += view.PiecesNode().Child(i).name == "Marker";
        return count;
    }

    // Declared before the view, so the board is built first and outlives the view attached to it.
    Board board{gameData, 3};
    BoardScreenView view;
};

TEST(BoardScreenViewTest, RowsAndPlacesFollowThePointOfView) {
    struct Case {
        GameColor playerColor;
        std::string firstRow, firstPlace, lastPlace;
    };
    // White's rows and places are created from 7 down to 0 and Black's from 0 up to 7, so the two
    // boards are each other turned by half a circle.
    const Case cases[] = {
        {GameColor::White, "Row_7", "Place_7_7", "Place_0_0"},
        {GameColor::Black, "Row_0", "Place_0_0", "Place_7_7"},
    };
    for (const Case& c : cases) {
        ViewFixture f;
        ASSERT_TRUE(f.board.BothPlayersConnected(
            {PieceType::Rook, PieceType::Knight, PieceType::Bishop, PieceType::Queen,
             PieceType::King, PieceType::Bishop, PieceType::Knight, PieceType::Rook},
            {PieceType::Rook, PieceType::Knight, PieceType::Bishop, PieceType::Queen,
             PieceType::King, PieceType::Bishop, PieceType::Knight, PieceType::Rook},
            8, 8, c.playerColor));
        ui::Node* places = f.view.BoardNode().Find("Places");
        ASSERT_EQ(places->ChildCount(), 8u);
        EXPECT_EQ(places->Child(0).name, c.firstRow);
        EXPECT_EQ(places->Child(0).Child(0).name, c.firstPlace);
        EXPECT_EQ(places->Child(7).Child(7).name, c.lastPlace);
        // 540 x 960 is a tall screen: eight places fill the width.
        EXPECT_FLOAT_EQ(f.view.placeSize(), 540.0f / 8);
        // 540 / 8 gives places of 67.5, and 67.5 / 1.2 gives pieces of 56.25.
        EXPECT_FLOAT_EQ(f.view.pieceSize(), 540.0f / 8 / 1.2f);
        // The own home row is drawn at the bottom: the King of the own side is in the last row.
        const int ownHomeRow = c.playerColor == GameColor::White ? 0 : 7;
        const ui::Vec2 king = f.PiecePosition(ownHomeRow, 4);
        // Positions are centres and y grows downwards: the middle of the eighth row is 7.5 * 67.5
        // = 506.25.
        EXPECT_FLOAT_EQ(king.y, 7.5f * f.view.placeSize());
        // The squads hold 8 pieces a side; the board adds another 8 for each, which makes 32.
        // Nothing is selected, so no marker is counted.
        EXPECT_EQ(f.view.PiecesNode().ChildCount(), 32u);
    }
}

TEST(BoardScreenViewTest, PiecesShowTheirKindsImagesTintedBySide) {
    ViewFixture f;
    f.Load(Sparse({{0, 0, "W2"}, {7, 7, "B2"}}));
    const BoardScreenStyle style;
    // The sprites come from the game data and are shared by both sides; only the tints from the
    // style differ.
    const auto& knight = f.gameData.allPieceTypeParameters.piecesParameters.get(PieceType::Knight);
    ASSERT_NE(knight, nullptr);
    struct Case {
        int row, column;
        ui::Color background, frame;
    };
    for (const Case& c :
         {Case{0, 0, style.whitePieceBackgroundColor, style.whitePieceFrameColor},
          Case{7, 7, style.blackPieceBackgroundColor, style.blackPieceFrameColor}}) {
        ui::Node* node = f.view.PieceNode(*f.board.PlaceAt(c.row, c.column).piece);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->name, "Piece_Knight");
        ui::Node* background = node->Find("Background");
        ui::Node* frame = node->Find("Background/Frame");
        ASSERT_TRUE(background && frame);
        EXPECT_EQ(background->image->sprite, knight->pieceBackground);
        EXPECT_EQ(frame->image->sprite, knight->pieceFrame);
        EXPECT_EQ(background->color, c.background);
        EXPECT_EQ(frame->color, c.frame);
        EXPECT_EQ(node->size.x, f.view.pieceSize());
    }
}

TEST(BoardScreenViewTest, AMoveSlidesOverTheAnimationTime) {
    ViewFixture f;
    f.Load(Sparse({{0, 0, "W4"}, {7, 7, "B6"}, {0, 7, "W6"}}));
    const ui::Vec2 target = f.view.PlaceCenter(5, 0);
    // The pointer is taken before the move and still finds the picture after it, because a plain
    // move carries the same Piece object to its new place.
    Piece* rook = f.board.PlaceAt(0, 0).piece;
    f.board.MakeMove({{0, 0}, {5, 0}, 0});
    ui::Node* node = f.view.PieceNode(*rook);
    EXPECT_NE(node->position, target);  // the model is final, the picture is on its way
    // Half the time must leave the piece short of its target. The next full step brings the total
    // to 1.5 times the animation time, well past the end.
    f.Advance(BoardScreenStyle{}.pieceAnimationTime / 2);
    EXPECT_NE(node->position, target);
    f.Advance(BoardScreenStyle{}.pieceAnimationTime);
    EXPECT_EQ(node->position, target);
}

TEST(BoardScreenViewTest, TwoLegMovesSlideThroughTheirCorner) {
    ViewFixture f;
    f.Load(Sparse({{0, 0, "W18"}, {7, 7, "B6"}, {0, 7, "W6"}}));
    Piece* general = f.board.PlaceAt(0, 0).piece;
    // Two rows and five columns: the first leg runs diagonally to [2, 2], the second three places
    // along row 2.
    f.board.MakeMove({{0, 0}, {2, 5}, 0});
    ui::Node* node = f.view.PieceNode(*general);
    const float time = BoardScreenStyle{}.pieceAnimationTime;
    // Each leg takes a whole animation time. The extra hundredth keeps rounding from leaving the
    // leg unfinished, and the exact match below requires that it isn't spent on the second leg.
    f.Advance(time * 1.01);
    EXPECT_EQ(node->position, f.view.PlaceCenter(2, 2));  // the corner first
    f.Advance(time * 1.01);
    EXPECT_EQ(node->position, f.view.PlaceCenter(2, 5));
}

TEST(BoardScreenViewTest, APromotionAppearsOnItsPlaceWithoutASlide) {
    ViewFixture f;
    f.Load(Sparse({{6, 3, "W1"}, {7, 7, "B6"}, {0, 7, "W6"}}));
    f.board.MakeMove({{6, 3}, {7, 3}, 0});
    // Looked up after the move, since the Queen is a new piece with its own picture and a pointer
    // to the pawn would not lead to it.
    Piece* queen = f.board.PlaceAt(7, 3).piece;
    ASSERT_NE(queen, nullptr);
    ASSERT_EQ(queen->pieceType, PieceType::Queen);
    ui::Node* node = f.view.PieceNode(*queen);
    ASSERT_NE(node, nullptr);
    // No time has been advanced, so a slide would still show the piece away from this centre.
    EXPECT_EQ(node->position, f.view.PlaceCenter(7, 3));
    // The pawn's picture is gone with the pawn.
    size_t pawns = 0;
    for (size_t i = 0; i < f.view.PiecesNode().ChildCount(); ++i)
        pawns += f.view.PiecesNode().Child(i).name == "Piece_Pawn";
    EXPECT_EQ(pawns, 0u);
}

TEST(BoardScreenViewTest, CapturedPiecesDisappearAndLastMoveIsColoured) {
    ViewFixture f;
    f.Load(Sparse({{0, 0, "W4"}, {5, 0, "B2"}, {7, 7, "B6"}, {0, 7, "W6"}}));
    f.board.MakeMove({{0, 0}, {5, 0}, 0});
    // Four pieces less the captured one. The count is taken before any time passes, so the picture
    // must not wait for the slide to end.
    EXPECT_EQ(f.view.PiecesNode().ChildCount(), 3u);
    const BoardColors colors;
    const float a = colors.turnColorAlpha;
    // The last-move colour is laid over the place's own colour with weight a, and the result is
    // opaque.
    const auto mix = [&](Color base) {
        return ui::Color{base.r * (1 - a) + colors.placeTurnColor.r * a,
                         base.g * (1 - a) + colors.placeTurnColor.g * a,
                         base.b * (1 - a) + colors.placeTurnColor.b * a, 1};
    };
    // The blend is floating-point arithmetic and may round differently in the view, so an exact
    // comparison would be brittle.
    const auto near = [](ui::Color x, ui::Color y) {
        return std::abs(x.r - y.r) < 1e-5 && std::abs(x.g - y.g) < 1e-5 &&
               std::abs(x.b - y.b) < 1e-5;
    };
    EXPECT_TRUE(near(f.view.PlaceNode(0, 0)->color, mix(colors.placeWhite)));  // [0, 0] white
    EXPECT_TRUE(near(f.view.PlaceNode(5, 0)->color, mix(colors.placeBlack)));  // [5, 0] black
    // The Rook passed over this place without stopping, so it keeps its plain colour.
    EXPECT_EQ(f.view.PlaceNode(3, 0)->color, ToUiColor(colors.placeBlack));
}

TEST(BoardScreenViewTest, TapsReachTheBoardAndMarkersLieAboveThePieces) {
    ViewFixture f;
    f.Load(Sparse({{0, 0, "W4"}, {7, 7, "B6"}, {0, 7, "W6"}}));
    f.ui.UpdateLayout();
    const Place* selected = nullptr;
    int selections = 0;
    // The listener also hears when a selection ends, and then receives null.
    f.view.SetSelectionListener([&](const Place* place) {
        selected = place;
        ++selections;
    });
    // A tap on the Rook's picture lands on its place below it.
    f.ui.Tap(f.view.PlaceNode(0, 0)->WorldRect().Center());
    EXPECT_EQ(f.board.input().clickRegime(), ClickRegime::choosePlaceToTake);
    ASSERT_EQ(selected, &f.board.PlaceAt(0, 0));
    // A selected place takes the turn colour in full, unlike the blend used for the last move.
    EXPECT_EQ(f.view.PlaceNode(0, 0)->color, ToUiColor(BoardColors{}.placeTurnColor));
    EXPECT_EQ(f.Markers(), f.board.input().legalPlacesToMove().size());
    // Markers come after every piece, so they are drawn over them.
    ui::Node& pieces = f.view.PiecesNode();
    EXPECT_EQ(pieces.Child(pieces.ChildCount() - 1).name, "Marker");
    EXPECT_EQ(pieces.Child(3).name, "Marker");  // after the three pieces
    // The move tap plays the move; the markers go.
    f.ui.Tap(f.view.PlaceNode(3, 0)->WorldRect().Center());
    EXPECT_EQ(f.board.PlaceAt(3, 0).piece->pieceType, PieceType::Rook);
    EXPECT_EQ(f.Markers(), 0u);
    EXPECT_EQ(selected, nullptr);
    // One call for selecting and one for clearing are required; further calls are allowed.
    EXPECT_GE(selections, 2);
}

TEST(BoardScreenViewTest, AHidingSpyIsTranslucentForItsOwnerAndHiddenFromTheOpponent) {
    struct Case {
        GameColor playerColor;
        bool isShown;
    };
    for (const Case& c : {Case{GameColor::White, true}, Case{GameColor::Black, false}}) {
        ViewFixture f;
        f.Load(Sparse({{2, 2, "W11"}, {7, 7, "B6"}, {0, 7, "W6"}}), c.playerColor);
        Piece* spy = f.board.PlaceAt(2, 2).piece;
        f.board.MakeMove({{2, 2}, {3, 2}, 0});
        ui::Node* node = f.view.PieceNode(*spy);
        ASSERT_NE(node, nullptr);
        // The opacity is the same from both points of view; only the active flag hides the Spy
        // from the opponent.
        EXPECT_FLOAT_EQ(node->opacity, 0.6f);
        EXPECT_EQ(node->active, c.isShown);
    }
}

TEST(BoardScreenViewTest, APrincessShowsHerRideLength) {
    ViewFixture f;
    f.Load(Sparse({{0, 0, "W10"}, {1, 1, "B2"}, {7, 7, "B6"}, {0, 7, "W6"}}));
    Piece* princess = f.board.PlaceAt(0, 0).piece;
    // The node is kept across the capture below, so the view has to update this label in place
    // instead of building a new picture.
    ui::Node* number = f.view.PieceNode(*princess)->Find("Number");
    EXPECT_TRUE(number->active);
    EXPECT_EQ(number->DisplayedText(), "1");
    f.board.MakeMove({{0, 0}, {1, 1}, 0});
    EXPECT_EQ(number->DisplayedText(), "2");
    // Other kinds show no number.
    EXPECT_FALSE(f.view.PieceNode(*f.board.PlaceAt(7, 7).piece)->Find("Number")->active);
}

TEST(BoardScreenViewTest, SizesFollowTheScreenShape) {
    struct Case {
        ui::Vec2 canvas;
        float placeSize;
    };
    // The place is a twelfth, a tenth and an eighth of the width (600 / 12 = 50, 680 / 10 = 68,
    // 600 / 8 = 75) as height over width grows from 1.33 through 1.47 to 1.67.
    for (const Case& c : {Case{{600, 800}, 50}, Case{{680, 1000}, 68}, Case{{600, 1000}, 75}}) {
        ViewFixture f(c.canvas);
        f.Load(Sparse({{7, 7, "B6"}, {0, 7, "W6"}}));
        EXPECT_FLOAT_EQ(f.view.placeSize(), c.placeSize);
        EXPECT_FLOAT_EQ(f.view.BoardNode().size.x, 8 * c.placeSize);
    }
}

}  // namespace
}  // namespace chess
