// Move input: the two-state tap machine, the markers, the echo of the server, the last-move
// highlight, and what OnMoveMaked carries.

#include "board_test_support.h"

namespace chess::testing {
namespace {

// White's client: a White Rook on [0, 0] and a White Knight on [0, 6], a Black Rook on [7, 7].
class Input : public ::testing::Test {
  protected:
    // The pawn on [3, 3] stands right in front of the one on [2, 3], which gives the fixture an
    // own piece without a legal place. The Knight on [0, 6] cuts the Rook's row short, so from [0,
    // 0] the Rook has seven places up and five to the right.
    Input() : b(Sparse({{0, 0, "W4"}, {0, 6, "W2"}, {7, 7, "B4"}, {3, 3, "W1"}, {2, 3, "W1"}})) {
        b.board.SetMatchLink(&link);
        // Several tests compare the markers, and none are drawn while this option is off.
        b.board.input().SetShowPossibleMoves(true);
    }
    // What is marked at this moment. The list empties when the markers are taken away, unlike
    // view.lines, which keeps a log of the calls.
    std::vector<std::pair<int, int>> Markers() const { return b.view.markers; }

    TestBoard b;
    RecordingLink link;
};

// The randomParameters of tapped moves come from the seed the board was given, so two boards
// with the same seed tapped alike send the same moves, and another seed sends others.
TEST(InputSeed, TappedMovesDrawFromTheGivenSeed) {
    // Each call builds its own board, so the seed is the one thing that can make two results
    // differ.
    auto tapped = [](uint64_t seed) {
        GameData gameData;
        Board board(gameData, seed);
        RecordingLink link;
        board.SetMatchLink(&link);
        std::vector<int> draws;
        // The position is loaded anew for each round while the board stays the same, so every pair
        // of taps starts from the same Rook on [0, 0].
        for (int i = 0; i < 8; ++i) {
            const std::string position = Sparse({{0, 0, "W4"}, {7, 7, "B4"}});
            EXPECT_EQ(LoadPositionText(board, position), std::nullopt);
            // The first tap chooses the Rook and the second plays it along its open column, which
            // makes the board draw one randomParameter.
            board.PlaceAt(0, 0).OnClick();
            board.PlaceAt(5, 0).OnClick();
        }
        // Entries 0 to 3 of a sent move are its coordinates and entry 4 is the randomParameter.
        for (const auto& move : link.moves)
            draws.push_back(move[4]);
        // Without this count two empty lists would pass the equality check below, although nothing
        // had been sent.
        EXPECT_EQ(draws.size(), 8u);
        return draws;
    };
    EXPECT_EQ(tapped(11), tapped(11));
    EXPECT_NE(tapped(11), tapped(12));
}

// The first tap of a move puts the machine into choosePlaceToTake and leaves the place remembered
// as startPlace.
TEST_F(Input, OwnPieceIsChosenWithMarkers) {
    b.Tap(0, 6);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::choosePlaceToTake);
    EXPECT_EQ(b.board.input().startPlace(), &b.At(0, 6));
    // Addresses are compared, so input has to hand out the piece's own list; a copy with equal
    // places would fail.
    EXPECT_EQ(&b.board.input().legalPlacesToMove(), &b.At(0, 6).piece->possibleMoves());
    // In the Knight's list order: two up and one right, two up and one left, one up and two left.
    // The leap to [1, 8] would leave the board and is dropped.
    EXPECT_EQ(Markers(), (std::vector<std::pair<int, int>>{{2, 7}, {2, 5}, {1, 4}}));
    EXPECT_EQ(b.view.colorOf.at({0, 6}), b.board.input().colors().placeTurnColor);
}

// While a piece is chosen, a tap on another own piece moves the choice over to it instead of being
// taken as a target, and the regime stays choosePlaceToTake.
TEST_F(Input, AnotherOwnPieceIsChosenInstead) {
    b.Tap(0, 6);
    b.Tap(0, 0);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::choosePlaceToTake);
    EXPECT_EQ(b.board.input().startPlace(), &b.At(0, 0));
    EXPECT_EQ(b.view.colorOf.at({0, 6}), b.board.input().colors().placeWhite);  // repainted
    // Going back to the first piece shows that the switch works in both directions and leaves
    // nothing stale behind.
    b.Tap(0, 6);
    EXPECT_EQ(b.board.input().startPlace(), &b.At(0, 6));
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::choosePlaceToTake);
    EXPECT_TRUE(link.moves.empty());
}

// The opponent's piece gets markers, but the regime stays chooseFigureToMove, so the next tap is
// again a first tap and cannot play anything.
TEST_F(Input, OpponentsPieceOnlyShowsItsPlaces) {
    b.Tap(7, 7);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::chooseFigureToMove);
    // Seven places down the column and seven along the row, as nothing stands in the way of the
    // Rook on [7, 7].
    EXPECT_EQ(Markers().size(), 14u);
    b.Tap(6, 7);  // one of its places: nothing is played
    EXPECT_TRUE(link.moves.empty());
    EXPECT_TRUE(Markers().empty());
}

// selectedPlace follows the tap even on an empty place, while startPlace is set only once a piece
// that can move has been chosen.
TEST_F(Input, EmptyPlaceOrPieceWithoutPlacesOnlySelects) {
    b.Tap(4, 4);
    EXPECT_EQ(b.board.input().selectedPlace(), &b.At(4, 4));
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::chooseFigureToMove);
    b.Tap(2, 3);  // the pawn on [2, 3] is blocked by its own pawn
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::chooseFigureToMove);
    EXPECT_EQ(b.board.input().startPlace(), nullptr);
}

// The whole path of an own move: it is played on the local board at once, sent over the link, and
// later confirmed by the server's echo.
TEST_F(Input, LegalPlaceOnOwnTurnPlaysAndSends) {
    b.Tap(0, 0);
    b.Tap(5, 0);
    EXPECT_EQ(b.Text(),
              Sparse({{5, 0, "W4"}, {0, 6, "W2"}, {7, 7, "B4"}, {3, 3, "W1"}, {2, 3, "W1"}}));
    ASSERT_EQ(link.moves.size(), 1u);
    // The order on the wire is start row, start column, target row, target column, with the
    // randomParameter last.
    EXPECT_EQ((std::array<int, 4>{link.moves[0][0], link.moves[0][1], link.moves[0][2],
                                  link.moves[0][3]}),
              (std::array<int, 4>{0, 0, 5, 0}));
    // The bounds match what MakeMove accepts: 100 and -1 are refused.
    EXPECT_GE(link.moves[0][4], 0);
    EXPECT_LE(link.moves[0][4], 99);
    // This flag is true from the local move until its echo comes, and it tells input that the echo
    // is not a new move to play.
    EXPECT_TRUE(b.board.input().isMoveDone());
    EXPECT_EQ(b.board.input().selectedPlace(), nullptr);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::chooseFigureToMove);
    EXPECT_TRUE(Markers().empty());
    // The server's echo of the own move is only acknowledged.
    b.board.input().MakeObserverMove(GameColor::Black, {{0, 0}, {5, 0}, link.moves[0][4]});
    // The echo clears the flag and hands the turn to the colour it names, Black here.
    EXPECT_FALSE(b.board.input().isMoveDone());
    EXPECT_EQ(b.board.turnColor(), GameColor::Black);
    // By now [0, 0] is empty, so playing the echo a second time would find no piece there. The
    // Rook on [5, 0] shows that it was not replayed.
    EXPECT_EQ(b.At(5, 0).piece->pieceType, PieceType::Rook);
}

TEST(InputEnd, AMoveThatTakesTheLastKingReachesTheServerBeforeTheEnd) {
    TestBoard b(Sparse({{0, 0, "W4"}, {0, 7, "W6"}, {7, 0, "B6"}}));
    RecordingLink link;
    b.board.SetMatchLink(&link);
    b.Tap(0, 0);
    b.Tap(7, 0);
    // Both kinds of call go into one list, because separate lists of moves and losses could not
    // show which came first.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"move", "lost"}));
    EXPECT_EQ(link.lost, std::vector<GameColor>{GameColor::Black});
}

// A piece may be chosen out of turn. The turn is looked at on the second tap, which then counts as
// a plain selection of [5, 0].
TEST_F(Input, LegalPlaceOnOpponentsTurnDropsTheChoice) {
    b.board.SetTurnColor(GameColor::Black);
    b.Tap(0, 0);
    b.Tap(5, 0);
    EXPECT_TRUE(link.moves.empty());
    EXPECT_EQ(b.At(0, 0).piece->pieceType, PieceType::Rook);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::chooseFigureToMove);
    EXPECT_EQ(b.board.input().selectedPlace(), &b.At(5, 0));
}

// [6, 6] is on neither the row nor the column of the Rook, so the tap ends the choice and sends
// nothing.
TEST_F(Input, PlaceNotLegalDropsTheChoice) {
    b.Tap(0, 0);
    b.Tap(6, 6);
    EXPECT_TRUE(link.moves.empty());
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::chooseFigureToMove);
}

// The option governs drawing only; the legal places behind it still decide what the second tap
// does.
TEST_F(Input, WithTheOptionOffNoMarkerButMovesWork) {
    b.board.input().SetShowPossibleMoves(false);
    b.Tap(0, 0);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::choosePlaceToTake);
    b.Tap(1, 0);
    EXPECT_EQ(link.moves.size(), 1u);
    // This searches the whole log, so a marker that was shown and removed again would also be
    // found.
    EXPECT_TRUE(b.view.LinesStartingWith("marker").empty());
}

// A choice made before the opponent moves survives that move, but its places and markers have to
// be worked out again from the new position.
TEST_F(Input, OpponentsMoveRefreshesTheSelection) {
    b.Tap(0, 0);  // the Rook's column is open up to [7, 0]
    b.board.SetTurnColor(GameColor::Black);
    b.board.input().MakeObserverMove(GameColor::White, {{7, 7}, {7, 0}, 0});
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::choosePlaceToTake);
    EXPECT_EQ(b.Legal(0, 0),
              "[1, 0] [2, 0] [3, 0] [4, 0] [5, 0] [6, 0] [7, 0] [0, 1] [0, 2] "
              "[0, 3] [0, 4] [0, 5]");
    // The count is 12 before and after, as [7, 0] turns from a free place into a capture. More
    // would mean that old markers were left standing.
    EXPECT_EQ(b.board.input().legalPlacesToMove().size(), 12u);
    EXPECT_EQ(Markers().size(), 12u);
}

// A tap during a search is dropped, not kept for later, and the same tap works once the search is
// over.
TEST_F(Input, TapsAreIgnoredWhileASearchRuns) {
    b.board.input().SetSearchRunning(true);
    b.Tap(0, 0);
    EXPECT_EQ(b.board.input().selectedPlace(), nullptr);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::chooseFigureToMove);
    b.board.input().SetSearchRunning(false);
    b.Tap(0, 0);
    EXPECT_EQ(b.board.input().clickRegime(), ClickRegime::choosePlaceToTake);
}

TEST_F(Input, TheSideToMoveCanLiveWithTheMatch) {
    GameColor managersTurnColor = GameColor::Black;
    // From here on the board reads and writes the side to move through this variable, so changing
    // it needs no further call to the board.
    b.board.UseTurnColorOf(managersTurnColor);
    b.Tap(0, 0);
    b.Tap(5, 0);
    EXPECT_TRUE(link.moves.empty());  // Black to move, says the match
    managersTurnColor = GameColor::White;
    b.Tap(0, 0);
    b.Tap(5, 0);
    EXPECT_EQ(link.moves.size(), 1u);
    b.board.input().MakeObserverMove(GameColor::Black, {{0, 0}, {5, 0}, 0});
    // The echo wrote the new side into the match's own variable.
    EXPECT_EQ(managersTurnColor, GameColor::Black);
}

TEST(LastMove, HighlightsTheReachedPlaceAndSkipsSpies) {
    TestBoard b(Sparse({{0, 1, "W9"}, {0, 7, "W11"}, {7, 7, "B4"}}));
    b.board.SetTurnColor(GameColor::Black);
    // A MadKnight tapped to [2, 2] lands on [1, 3] (47 mod 3 = 2) and that place is lit.
    b.board.input().MakeObserverMove(GameColor::Black, {{0, 1}, {2, 2}, 47});
    // The list holds the start first and then the place reached, not the place tapped.
    ASSERT_EQ(b.board.input().lastTurnPlaces().size(), 2u);
    EXPECT_EQ(b.board.input().lastTurnPlaces()[0], &b.At(0, 1));
    EXPECT_EQ(b.board.input().lastTurnPlaces()[1], &b.At(1, 3));
    const Color lastOnBlack = b.view.colorOf.at({0, 1});
    EXPECT_NE(lastOnBlack, b.board.input().colors().placeBlack);
    EXPECT_NE(b.view.colorOf.at({1, 3}), b.board.input().colors().placeWhite);
    // The tapped place keeps its base colour, as nothing landed there.
    EXPECT_EQ(b.view.colorOf.at({2, 2}), b.board.input().colors().placeWhite);
    // A Spy's move removes the highlight and leaves none of its own.
    b.board.input().MakeObserverMove(GameColor::White, {{0, 7}, {1, 7}, 0});
    EXPECT_TRUE(b.board.input().lastTurnPlaces().empty());
    // All four places are checked, since both the old highlight and the two ends of the Spy's own
    // move must be back to their base colours.
    for (auto place : {std::pair{0, 1}, {1, 3}, {0, 7}, {1, 7}})
        EXPECT_EQ(b.view.colorOf.at(place),
                  b.board.input().BaseColor(b.At(place.first, place.second)));
}

// The highlight is base * (1 - alpha) + turn colour * alpha. With alpha 0.25 the green of a white
// place becomes 1 * 0.75 + 0 * 0.25 = 0.75, and the red of a black place 0 * 0.75 + 1 * 0.25 =
// 0.25. These fractions are exact in binary, so plain equality works.
TEST(LastMove, ColoursMixTheTurnColour) {
    TestBoard b(Sparse({{0, 0, "W4"}}));
    BoardColors colors;
    colors.placeWhite = {1, 1, 1, 1};
    colors.placeBlack = {0, 0, 0, 1};
    colors.placeTurnColor = {1, 0, 0, 1};
    colors.turnColorAlpha = 0.25f;
    b.board.input().SetColors(colors);
    b.board.MakeMove({{0, 0}, {0, 1}, 0});
    EXPECT_EQ(b.view.colorOf.at({0, 0}), (Color{1, 0.75f, 0.75f, 1}));
    EXPECT_EQ(b.view.colorOf.at({0, 1}), (Color{0.25f, 0, 0, 1}));
}

struct PowerCase {
    std::string position;
    int sr, sc, tr, tc;
    bool expected;
};

// Power changes through a capture, a promotion or a blast. The two Bomber rows differ in where the
// pawn stands: [2, 2] touches the start [3, 3] and is blasted, while [4, 5] touches only the
// target [4, 4] and is left alone.
TEST(OnMoveMaked, CarriesWhetherThePowerChanged) {
    const std::vector<PowerCase> cases = {
        {Sparse({{0, 0, "W4"}, {5, 0, "B1"}}), 0, 0, 5, 0, true},
        {Sparse({{6, 0, "W1"}}), 6, 0, 7, 0, true},
        {Sparse({{3, 3, "W13"}, {2, 2, "B1"}}), 3, 3, 4, 4, true},
        {Sparse({{3, 3, "W13"}, {4, 5, "B1"}}), 3, 3, 4, 4, false},
        {Sparse({{0, 0, "W4"}}), 0, 0, 5, 0, false},
    };
    for (const PowerCase& c : cases) {
        TestBoard b(c.position);
        std::vector<bool> carried;
        b.board.AddMoveMakedListener(
            [&](bool isPowerChanged) { carried.push_back(isPowerChanged); });
        b.board.MakeMove({{c.sr, c.sc}, {c.tr, c.tc}, 0});
        // Comparing with a list of one also checks that the listener is called exactly once for
        // the move.
        EXPECT_EQ(carried, std::vector<bool>{c.expected}) << c.position;
    }
}

// An outside listener runs before the pieces react, so it still sees the Assassin unarmed although
// the capture is already on the board.
TEST(OnMoveMaked, ListenersComeBeforeThePiecesAndCanLeave) {
    TestBoard b(Sparse({{0, 0, "W4"}, {5, 0, "B1"}, {7, 7, "W12"}}));
    auto* assassin = b.At(7, 7).piece;
    std::vector<std::string> seen;
    const int id = b.board.AddMoveMakedListener([&](bool) {
        seen.push_back(PositionText(b.board).find("W12a") == std::string::npos ? "before"
                                                                               : "after");
    });
    b.board.MakeMove({{0, 0}, {5, 0}, 0});
    EXPECT_EQ(seen, std::vector<std::string>{"before"});
    EXPECT_NE(PositionText(b.board).find("W12a"), std::string::npos);
    b.board.RemoveMoveMakedListener(id);
    // White moves twice running, which MakeMove allows, since it does not look at whose turn it
    // is.
    b.board.MakeMove({{5, 0}, {4, 0}, 0});
    EXPECT_EQ(seen.size(), 1u);
    // Removing the outside listener by its id must leave the piece's own listening alone.
    EXPECT_TRUE(assassin->IsListening());
}

// Both clients are told the same opacity, and only isShown depends on whose Spy it is. The Spy
// hides after the first move because no Black piece is next to [1, 1].
TEST(SpyVisibility, OwnerSeesItTranslucentOpponentNotAtAll) {
    for (GameColor client : {GameColor::White, GameColor::Black}) {
        TestBoard b(Sparse({{0, 0, "W11"}, {7, 7, "B4"}, {3, 5, "B1"}}), client);
        const Piece* spy = b.At(0, 0).piece;
        b.board.MakeMove({{0, 0}, {1, 1}, 0});
        const auto hidden = b.view.spyAppearance.at(spy);
        EXPECT_FLOAT_EQ(hidden.opacity, 0.6f);
        EXPECT_EQ(hidden.isShown, client == GameColor::White);
        // No pawn could make this move, but MakeMove does not ask whether a target is legal. It
        // puts an enemy beside the Spy on [1, 1], which reveals it to both sides.
        b.board.MakeMove({{3, 5}, {2, 2}, 0});  // a Black piece steps next to it
        const auto revealed = b.view.spyAppearance.at(spy);
        EXPECT_FLOAT_EQ(revealed.opacity, 1.0f);
        EXPECT_TRUE(revealed.isShown);
    }
}

// A captured piece is reported as removed before the capturer slides. A promotion is told the
// other way round, the new Queen first and the pawn's removal after it, with no slide at all.
TEST(ViewCalls, MovesAreToldInOrder) {
    TestBoard b(Sparse({{0, 0, "W18"}, {2, 5, "B4"}, {6, 0, "W1"}, {0, 7, "W10"}}));
    // Loading the position has already talked to the view, so the log is emptied before the moves.
    b.view.lines.clear();
    b.board.MakeMove({{0, 0}, {2, 5}, 0});
    b.board.MakeMove({{2, 5}, {3, 4}, 0});
    b.board.MakeMove({{6, 0}, {7, 0}, 0});
    b.board.MakeMove({{0, 7}, {0, 6}, 0});
    EXPECT_EQ(b.view.lines, (std::vector<std::string>{"removed B4", "slid W18 [0, 0] [2, 2] [2, 5]",
                                                      "slid W18 [2, 5] [3, 4]", "created W5 [7, 0]",
                                                      "removed W1", "slid W10 [0, 7] [0, 6]"}));
    // The number shown for a Princess is her range, which starts at 1 and did not grow in this
    // quiet move.
    EXPECT_EQ(b.view.princessNumber.at(b.At(0, 6).piece), 1);
}

// A move with a bend is told with three places and a straight one with two. The General from [0,
// 0] to [2, 5] goes two steps diagonally to [2, 2] and then three along the row, while [3, 3] lies
// on the diagonal itself and needs no corner.
TEST(ViewCalls, TwoLegKindsSlideThroughTheirCorner) {
    struct Case {
        std::string piece;
        int sr, sc, tr, tc;
        std::string slide;
    };
    const std::vector<Case> cases = {
        {"W18", 0, 0, 2, 5, "slid W18 [0, 0] [2, 2] [2, 5]"},
        {"W18", 0, 0, 3, 3, "slid W18 [0, 0] [3, 3]"},
        {"W20", 3, 3, 6, 4, "slid W20 [3, 3] [4, 4] [6, 4]"},
        {"W19", 3, 3, 5, 6, "slid W19 [3, 3] [3, 4] [5, 6]"},
        {"W17", 0, 0, 1, 5, "slid W17 [0, 0] [0, 4] [1, 5]"},
        {"W17", 0, 0, 0, 4, "slid W17 [0, 0] [0, 4]"},
        {"W17", 0, 0, 1, 1, "slid W17 [0, 0] [1, 1]"},
    };
    for (const Case& c : cases) {
        TestBoard b(Sparse({{c.sr, c.sc, c.piece}}));
        b.view.lines.clear();
        b.board.MakeMove({{c.sr, c.sc}, {c.tr, c.tc}, 0});
        EXPECT_EQ(b.view.LinesStartingWith("slid"), std::vector<std::string>{c.slide});
    }
}

}  // namespace
}  // namespace chess::testing
