// Set-up: the squads on their rows, the fixed tutorial boards, the drawing order of each point
// of view, the sizing rule and the rebuilding of a board.

#include "board/board_sizing.h"
#include "board_test_support.h"
#include "platform/log/log.h"

namespace chess::testing {
namespace {

using enum PieceType;

// The index is the column, so the King at index 4 stands on column 4.
const std::vector<PieceType> kClassicSquad = {Rook, Knight, Bishop, Queen,
                                              King, Bishop, Knight, Rook};
const char* kClassicStart =
    "B4 B2 B3 B5 B6 B3 B2 B4/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./. . . . . . . ./"
    ". . . . . . . ./. . . . . . . ./W1 W1 W1 W1 W1 W1 W1 W1/W4 W2 W3 W5 W6 W3 W2 W4 W";

struct SetUpBoard {
    // The view is attached in the constructor's body, when all members already exist. The game
    // data is declared before the board because the board is built from it.
    SetUpBoard() { board.SetView(&view); }
    GameData gameData;
    Board board{gameData, Board::kNoTapsSeed};
    RecordingBoardView view;
};

TEST(SetUp, SquadsGoOnTheHomeRowsInFrontOfFullPawnRows) {
    SetUpBoard b;
    ASSERT_TRUE(b.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 8, GameColor::White));
    EXPECT_EQ(PositionText(b.board), kClassicStart);
    EXPECT_EQ(b.board.PlaceAt(0, 4).piece->pieceType, King);
    EXPECT_EQ(b.board.PlaceAt(7, 4).piece->pieceType, King);
}

// Neither side is mirrored: White's first entry goes to [0, 0] and Black's first to [7, 0].
// Black's ninth entry has no column and must be ignored, not refused.
TEST(SetUp, EntryIGoesToColumnIForBothSides) {
    SetUpBoard b;
    std::vector<PieceType> white = {Spy, Dragon, Princess, King, Missionary, General, Bomber, Rook};
    std::vector<PieceType> black = {
        ExtraKing, Cannon,   Assassin,     Queen, King,
        Miner,     Diplomat, Paratroopers, Pawn /* beyond the row: unused */};
    ASSERT_TRUE(b.board.BothPlayersConnected(white, black, 8, 8, GameColor::Black));
    // The text ends in W although Black was passed above: that argument picks the point of view,
    // not the side to move.
    EXPECT_EQ(PositionText(b.board),
              "B15 B23 B12 B5 B6 B8 B16 B17/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./"
              ". . . . . . . ./. . . . . . . ./. . . . . . . ./W1 W1 W1 W1 W1 W1 W1 W1/"
              "W11 W35 W10 W6 W24 W18 W13 W4 W");
}

TEST(SetUp, TutorialBoards) {
    SetUpBoard b;
    // With one column the board is fixed: a Queen and a King against a King, though neither squad
    // starts with those.
    ASSERT_TRUE(b.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 1, GameColor::White));
    EXPECT_EQ(PositionText(b.board), "B6/./././././W5/W6 W");
    // An empty White squad on four columns gives the fixed lesson position, in which Black has a
    // lone King behind his pawns.
    ASSERT_TRUE(b.board.BothPlayersConnected({}, {King}, 8, 4, GameColor::White));
    EXPECT_EQ(PositionText(b.board),
              "B6 . . ./B1 B1 B1 B1/. . . ./. . . ./. . . ./. . . ./W1 W1 W1 W1/W6 W5 W5 W5 W");
    // Full squads of four on the same width are placed entry by entry instead, as on the large
    // board.
    ASSERT_TRUE(b.board.BothPlayersConnected({King, Rook, Rook, Knight}, {Knight, King, Rook, Rook},
                                             8, 4, GameColor::White));
    EXPECT_EQ(PositionText(b.board),
              "B2 B6 B4 B4/B1 B1 B1 B1/. . . ./. . . ./. . . ./. . . ./W1 W1 W1 W1/W6 W4 W4 W2 W");
}

// Places are drawn from the top of the screen down, so White's view starts with row 7 and ends
// with his own row 0. Black's view is the exact reverse, columns included.
TEST(SetUp, DrawingOrderShowsEachPlayerHisHomeRowAtTheBottom) {
    SetUpBoard white;
    ASSERT_TRUE(
        white.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 8, GameColor::White));
    auto places = white.view.LinesStartingWith("place");
    ASSERT_EQ(places.size(), 64u);
    EXPECT_EQ(white.view.LinesStartingWith("row").front(), "row 7");
    EXPECT_EQ(places.front(), "place [7, 7]");
    EXPECT_EQ(places[1], "place [7, 6]");
    EXPECT_EQ(places.back(), "place [0, 0]");

    // A second board with its own view, so the recorded lines of the first don't mix with these.
    SetUpBoard black;
    ASSERT_TRUE(
        black.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 8, GameColor::Black));
    places = black.view.LinesStartingWith("place");
    EXPECT_EQ(places.front(), "place [0, 0]");
    EXPECT_EQ(places[1], "place [0, 1]");
    EXPECT_EQ(places.back(), "place [7, 7]");
}

// An even sum of row and column is painted white: 0 for [0, 0] and 14 for [7, 7], against 1 for
// [0, 1].
TEST(SetUp, PlacesArePaintedByColour) {
    SetUpBoard b;
    ASSERT_TRUE(b.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 8, GameColor::White));
    EXPECT_TRUE(b.board.PlaceAt(0, 0).IsWhite());
    EXPECT_FALSE(b.board.PlaceAt(0, 1).IsWhite());
    EXPECT_EQ(b.view.colorOf.at({0, 0}), b.board.input().colors().placeWhite);
    EXPECT_EQ(b.view.colorOf.at({0, 1}), b.board.input().colors().placeBlack);
    EXPECT_EQ(b.view.colorOf.at({7, 7}), b.board.input().colors().placeWhite);
}

TEST(SetUp, RefusesShortSquadsAndImpossibleSizesLeavingTheBoard) {
    SetUpBoard b;
    ASSERT_TRUE(b.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 8, GameColor::White));
    // Starts after the successful set-up, so it holds just what the refused calls log.
    log::LogCapture capture;
    EXPECT_FALSE(b.board.BothPlayersConnected({King}, kClassicSquad, 8, 8, GameColor::White));
    EXPECT_TRUE(
        capture.Contains("Board.BothPlayersConnected: a squad is shorter than the home row"));
    EXPECT_FALSE(
        b.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 9, 8, GameColor::White));
    EXPECT_FALSE(
        b.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 0, GameColor::White));
    // A refusal must come before anything is cleared, so the first position is still complete
    // after three of them.
    EXPECT_EQ(PositionText(b.board), kClassicStart);
}

TEST(SetUp, RebuildingClearsAndArmedKingsStillReact) {
    SetUpBoard b;
    RecordingLink link;
    b.board.SetMatchLink(&link);
    ASSERT_TRUE(b.board.BothPlayersConnected({}, {King}, 8, 4, GameColor::White));
    // The tutorial turns the kings' reaction off first, so the rebuild ends nothing.
    b.board.SetKingsShouldExecuteOnRemove(false);
    // Building the board arms the kings again, which is why the next rebuild reports losses
    // although nothing here turns the reaction back on.
    ASSERT_TRUE(b.board.BothPlayersConnected({}, {King}, 8, 4, GameColor::White));
    EXPECT_TRUE(link.lost.empty());
    // Two builds but one clearing: the first build had nothing to clear.
    EXPECT_EQ(b.view.LinesStartingWith("cleared").size(), 1u);
    // Without that, clearing the board removes both kings like any removal.
    ASSERT_TRUE(b.board.BothPlayersConnected(kClassicSquad, kClassicSquad, 8, 8, GameColor::White));
    // Both kings of the old board are reported, White's first, and the new position is still set
    // up in full.
    EXPECT_EQ(link.lost, (std::vector<GameColor>{GameColor::White, GameColor::Black}));
    EXPECT_EQ(PositionText(b.board), kClassicStart);
}

TEST(SetUp, SizingFollowsTheScreenShape) {
    struct Case {
        float w, h, placeSize;
    };
    // At equal height a narrower screen gets larger places: 680 wide gives 68, a tenth of the
    // width, and 600 gives 75, an eighth.
    for (const Case& c : {Case{750, 1000, 62.5f}, Case{680, 1000, 68}, Case{600, 1000, 75}}) {
        const BoardSizing sizing = ComputeBoardSizing(c.w, c.h);
        EXPECT_FLOAT_EQ(sizing.placeSize, c.placeSize) << c.w << "x" << c.h;
        // A piece is smaller than its place by the factor 1.2, so a place of 75 holds a piece of
        // 62.5.
        EXPECT_FLOAT_EQ(sizing.pieceSize, c.placeSize / 1.2f);
    }
}

}  // namespace
}  // namespace chess::testing
