// The description panel: script order of paragraphs and boards, the board's labels and place
// colours, the pieces' tints, the Princess's and Spy's details, the marks, the sizes, and the
// delayed slide-in scrolled to the top.

#include <gtest/gtest.h>

#include "match_screen/piece_info_creator.h"
#include "match_screen/tests/screen_test_support.h"
#include "platform/ui/widgets.h"

namespace chess {
namespace {

// Builds the smallest panel these tests need: a Title, and a Description scroll view whose Content
// already holds one child, Fixed, before the creator exists. The callback given to the creator
// only records which panel was shown and how often, so a test can check the moment of showing
// without any slide animation.
struct InfoFixture : testing::ScreenFixture {
    explicit InfoFixture(ui::Vec2 canvas = {540, 960}) {
        panel = &ui.Root().AddChild("PieceInfoArea");
        panel->AddChild("Title");
        ui::Node& scroll = ui::AddScrollView(*panel, "Description", {500, 700});
        scroll.Find("Content")->AddChild("Fixed");
        creator.emplace(*panel, scheduler, gameData, BoardScreenStyle{}, canvas,
                        [this](ui::Node& shown) {
                            shownPanel = &shown;
                            ++shows;
                        });
    }
    ui::Node& Content() { return creator->DescriptionContent(); }

    // Points into the UI tree under the root; the fixture does not own the node.
    ui::Node* panel = nullptr;
    // Optional because the creator takes the panel by reference, and the panel only comes into
    // being in the constructor's body, after the members are initialised.
    std::optional<PieceInfoCreator> creator;
    ui::Node* shownPanel = nullptr;
    int shows = 0;
};

// The mark flags keep their defaults, so a place made from this shows a piece and no marks.
PlaceInfo Piece(PieceType type, GameColor color) {
    PlaceInfo info;
    info.pieceType = type;
    info.gameColor = color;
    return info;
}

// Each row must be sized to eight before a test writes to it by index, as in raw1[0]. An entry
// left as nullopt is a place with nothing drawn on it.
BoardInfo EmptyBoard() {
    BoardInfo board;
    for (BoardInfo::Row* row : BoardInfoRows(board))
        row->assign(8, std::nullopt);
    return board;
}

TEST(PieceInfoCreatorTest, TheScriptGivesParagraphsAndBoardsInOrder) {
    InfoFixture f;
    PieceTypeParameters parameters;
    parameters.pieceNameKey = "Piece_Rook";
    // An empty string stands for a board: the first one takes example 0, the second example 1.
    // These four entries therefore give paragraph, board, paragraph, board.
    parameters.fullPieceInfo.pieceText = {"PieceInfo_Rook_1", "", "PieceInfo_Queen_1", ""};
    BoardInfo first = EmptyBoard(), second = EmptyBoard();
    // raw1 is the top row of the board and index 0 its a file, so this piece is looked up below as
    // Row_8/Place_a8.
    first.raw1[0] = Piece(PieceType::Rook, GameColor::White);
    second.raw1[0] = Piece(PieceType::Queen, GameColor::White);
    parameters.fullPieceInfo.pieceBoardExamples = {first, second};
    f.creator->GenerateDescription(parameters);

    ui::Node& content = f.Content();
    // Fixed plus the four script entries. The children are there as soon as the call returns; only
    // the showing waits for the scheduler.
    ASSERT_EQ(content.ChildCount(), 5u);
    EXPECT_EQ(content.Child(0).name, "Fixed");  // the fixed element stays
    EXPECT_EQ(content.Child(1).name, "Paragraph");
    EXPECT_EQ(content.Child(1).text->key, "PieceInfo_Rook_1");
    EXPECT_EQ(content.Child(2).name, "ExampleBoard");
    EXPECT_EQ(content.Child(3).text->key, "PieceInfo_Queen_1");
    EXPECT_EQ(content.Child(4).name, "ExampleBoard");
    // Board 0 first, then board 1.
    EXPECT_NE(content.Child(2).Find("Row_8/Place_a8/Piece"), nullptr);
    // Both boards have a piece on a8, so its presence alone would not tell them apart; the Queen's
    // background proves that this is the second one.
    EXPECT_EQ(
        content.Child(4).Find("Row_8/Place_a8/Piece/Background")->image->sprite,
        f.gameData.allPieceTypeParameters.piecesParameters.get(PieceType::Queen)->pieceBackground);
    EXPECT_EQ(f.panel->Find("Title")->text->key, "Piece_Rook");

    // Built off screen; shown 0.2 s later, scrolled to the top.
    EXPECT_EQ(f.panel->position.x, 10000);
    // Moved away from the top first, so that the later check for 1 can only pass if showing the
    // panel resets the scroll.
    f.panel->Find("Description")->scrollView->normalizedPosition = {0, 0.3f};
    // The two steps straddle the delay: 0.1 s is still before 0.2 s, and 0.1 + 0.15 = 0.25 s is
    // past it.
    f.Advance(0.1);
    EXPECT_EQ(f.shows, 0);
    f.Advance(0.15);
    EXPECT_EQ(f.shows, 1);
    EXPECT_EQ(f.shownPanel, f.panel);
    EXPECT_EQ(f.panel->Find("Description")->scrollView->normalizedPosition, (ui::Vec2{0, 1}));

    // A new description rebuilds from scratch.
    parameters.fullPieceInfo.pieceText = {"PieceInfo_Rook_1"};
    parameters.fullPieceInfo.pieceBoardExamples.clear();
    f.creator->GenerateDescription(parameters);
    // Fixed and the one new paragraph: the four children of the earlier description are gone,
    // while the fixed element survives the rebuild.
    EXPECT_EQ(f.Content().ChildCount(), 2u);
}

TEST(PieceInfoCreatorTest, BoardsHaveRanksFilesAndLightCorners) {
    InfoFixture f;
    PieceTypeParameters parameters;
    parameters.fullPieceInfo.pieceText = {""};
    parameters.fullPieceInfo.pieceBoardExamples = {EmptyBoard()};
    f.creator->GenerateDescription(parameters);
    ui::Node& board = f.Content().Child(1);
    // A row of file letters above and below the eight ranks.
    ASSERT_EQ(board.ChildCount(), 10u);
    EXPECT_EQ(board.Child(0).name, "Labels");
    EXPECT_EQ(board.Child(9).name, "Labels");
    for (size_t i : {0u, 9u}) {
        ui::Node& labels = board.Child(i);
        ASSERT_EQ(labels.ChildCount(), 10u);
        EXPECT_EQ(labels.Child(1).DisplayedText(), "a");
        EXPECT_EQ(labels.Child(8).DisplayedText(), "h");
        EXPECT_FLOAT_EQ(labels.Child(0).size.x, f.creator->placeSize() / 2);
    }
    EXPECT_EQ(board.Child(1).name, "Row_8");
    EXPECT_EQ(board.Child(8).name, "Row_1");
    EXPECT_EQ(board.Child(1).Child(0).DisplayedText(), "8");
    EXPECT_EQ(board.Child(1).Child(9).DisplayedText(), "8");
    EXPECT_EQ(board.Child(8).Child(0).DisplayedText(), "1");
    const ui::Color light = ToUiColor(BoardColors{}.placeWhite);
    const ui::Color dark = ToUiColor(BoardColors{}.placeBlack);
    // A place is light when its row from the top plus its column, both from 0, is even: a8 is 0 +
    // 0 and h1 is 7 + 7, while a1 is 7 + 0 and b8 is 0 + 1.
    EXPECT_EQ(board.Find("Row_8/Place_a8")->color, light);
    EXPECT_EQ(board.Find("Row_1/Place_h1")->color, light);
    EXPECT_EQ(board.Find("Row_1/Place_a1")->color, dark);
    EXPECT_EQ(board.Find("Row_8/Place_b8")->color, dark);
}

TEST(PieceInfoCreatorTest, PlacesDrawTintsDetailsAndMarks) {
    InfoFixture f;
    const BoardScreenStyle style;
    ui::Node& root = f.ui.Root();
    struct Case {
        PlaceInfo info;
        // Counted from 0 at rank 8, so 3 is rank 5 and 5 is rank 3. The Princess's number and the
        // Spy's opacity depend on it; the tint does not.
        int rowFromTop;
        ui::Color background;
        std::string number;  // "" for none
        float opacity;
    };
    // A piece of neither colour takes the black tint. The Princess and Spy pairs differ only in
    // their row, which isolates its effect.
    const Case cases[] = {
        {Piece(PieceType::Knight, GameColor::White), 0, style.whitePieceBackgroundColor, "", 1},
        {Piece(PieceType::Knight, GameColor::Black), 0, style.blackPieceBackgroundColor, "", 1},
        {Piece(PieceType::Knight, GameColor::Neither), 0, style.blackPieceBackgroundColor, "", 1},
        {Piece(PieceType::Princess, GameColor::White), 3, style.whitePieceBackgroundColor, "2", 1},
        {Piece(PieceType::Princess, GameColor::White), 5, style.whitePieceBackgroundColor, "1", 1},
        {Piece(PieceType::Spy, GameColor::White), 3, style.whitePieceBackgroundColor, "", 0.6f},
        {Piece(PieceType::Spy, GameColor::White), 2, style.whitePieceBackgroundColor, "", 1},
    };
    for (const Case& c : cases) {
        // Each case draws into a new node, since GeneratePlace adds children and the lookups below
        // must not find those of an earlier case.
        ui::Node& place = root.AddChild("Place");
        f.creator->GeneratePlace(place, c.info, c.rowFromTop);
        ui::Node* background = place.Find("Piece/Background");
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->color, c.background);
        EXPECT_FLOAT_EQ(background->opacity, c.opacity);
        ui::Node* number = place.Find("Piece/Number");
        EXPECT_EQ(number ? number->DisplayedText() : "", c.number);
        EXPECT_EQ(place.Find("Marker"), nullptr);
    }

    // Marks: a marker; the selected colour; the last-move colour by the place's base colour; a
    // selected place of the last move takes the dark last-move colour.
    const ui::Color light = ToUiColor(BoardColors{}.placeWhite);
    const ui::Color dark = ToUiColor(BoardColors{}.placeBlack);
    struct Mark {
        bool legal, selected, lastMove;
        ui::Color base, expected;
    };
    const ui::Color turn = ToUiColor(BoardColors{}.placeTurnColor);
    // A marker alone leaves the colour as it was. In the last case the place is light, yet being
    // selected as well turns the result from the light last-move colour to the dark one.
    const Mark marks[] = {
        {true, false, false, light, light},
        {false, true, false, light, turn},
        {false, false, true, light, f.creator->placeWhiteLastTurn()},
        {false, false, true, dark, f.creator->placeBlackLastTurn()},
        {false, true, true, light, f.creator->placeBlackLastTurn()},
    };
    for (const Mark& m : marks) {
        ui::Node& place = root.AddChild("Place");
        // Has to be set before the call: the third and fourth marks differ only in this colour,
        // and GeneratePlace chooses the last-move colour from it.
        place.color = m.base;
        PlaceInfo info;
        info.isLegalPlace = m.legal;
        info.isPlaceSelected = m.selected;
        info.isLastMove = m.lastMove;
        f.creator->GeneratePlace(place, info, 0);
        EXPECT_EQ(place.Find("Marker") != nullptr, m.legal);
        // An entry may carry marks without a piece; the default piece type draws none.
        EXPECT_EQ(place.Find("Piece"), nullptr);
        EXPECT_EQ(place.color, m.expected);
    }
    // An empty entry draws nothing.
    ui::Node& place = root.AddChild("Place");
    f.creator->GeneratePlace(place, std::nullopt, 0);
    EXPECT_EQ(place.ChildCount(), 0u);
}

TEST(PieceInfoCreatorTest, PlaceSizesFollowTheScreenShape) {
    struct Case {
        ui::Vec2 canvas;
        float placeSize;
    };
    // The width is divided by 12, 18 or 15 depending on width over height: 1080/1920 = 0.5625
    // gives 1080/12 = 90, 1536/2048 = 0.75 gives about 85.3, and 680/1000 = 0.68 gives about 45.3.
    for (const Case& c : {Case{{1080, 1920}, 90}, Case{{1536, 2048}, 1536.0f / 18},
                          Case{{680, 1000}, 680.0f / 15}}) {
        InfoFixture f(c.canvas);
        EXPECT_FLOAT_EQ(f.creator->placeSize(), c.placeSize);
        // A piece is smaller than its place by a fixed ratio: 90 / 1.2 = 75 on the first canvas.
        EXPECT_FLOAT_EQ(f.creator->pieceSize(), c.placeSize / 1.2f);
    }
}

}  // namespace
}  // namespace chess
