// The position text: what it accepts, what it refuses and that a board writes back what it read.

#include "board_test_support.h"

namespace chess::testing {
namespace {

// Rows run from row 7, Black's home row, down to row 0, and the letter after the last space is the
// side to move.
const char* kClassicStart =
    "B4 B2 B3 B5 B6 B3 B2 B4/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./. . . . . . . ./"
    ". . . . . . . ./. . . . . . . ./W1 W1 W1 W1 W1 W1 W1 W1/W4 W2 W3 W5 W6 W3 W2 W4 W";

// The comparison is exact, so the marks and the side to move must all survive the round trip. The
// cases cover boards eight, one and four places wide.
TEST(PositionText, BoardWritesBackWhatItRead) {
    for (const std::string& text :
         {std::string(kClassicStart),
          Sparse({{0, 0, "W11hm"},
                  {3, 3, "B11m"},
                  {4, 4, "W12a"},
                  {5, 5, "B10p3"},
                  {6, 6, "W10"},
                  {7, 7, "B15"}},
                 'B'),
          Sparse({{0, 0, "W6"}, {7, 0, "B6"}}, 'W', 1), Sparse({{1, 3, "W1"}}, 'B', 4)}) {
        TestBoard board(text);
        EXPECT_EQ(board.Text(), text);
    }
}

TEST(PositionText, ReadsTheMarks) {
    auto parse = ParsePositionText(Sparse({{0, 0, "W11hm"}, {4, 4, "W12a"}, {5, 5, "B10p12"}}));
    // Stops the test here when parsing fails, because the next line dereferences the position.
    ASSERT_TRUE(parse.position) << parse.error;
    const Position& p = *parse.position;
    EXPECT_TRUE(p.At(0, 0).isHiding);
    EXPECT_TRUE(p.At(0, 0).isMoved);
    EXPECT_TRUE(p.At(4, 4).isPowerChanged);
    // A two-digit length, so reading just the first digit would give 1 and fail.
    EXPECT_EQ(p.At(5, 5).moveLength, 12);
    EXPECT_EQ(p.At(5, 5).gameColor, GameColor::Black);
    EXPECT_EQ(p.turnColor, GameColor::White);
}

// A refused text with the whole message it must produce, not a part of it.
struct BadText {
    std::string text;
    std::string error;
};

TEST(PositionText, RefusesAnythingElseNamingThePlace) {
    // The refused pieces sit close to accepted ones: W11hm is read but W11mh is not, W10p2 would
    // fit the form of B10p2 but W10p1 is refused, and W05 fails for its leading zero. The last two
    // texts differ in a single character: dropping a point leaves row 4 with three places, while
    // replacing it with a space keeps four entries, the one at column 2 being empty.
    const std::vector<BadText> cases = {
        {Sparse({{2, 3, "W36"}}), "position: [2, 3]: 'W36' is not a piece"},
        {Sparse({{2, 3, "W0"}}), "position: [2, 3]: 'W0' is not a piece"},
        {Sparse({{2, 3, "W05"}}), "position: [2, 3]: 'W05' is not a piece"},
        {Sparse({{7, 0, "X5"}}), "position: [7, 0]: 'X5' is not a piece"},
        {Sparse({{0, 7, "W4h"}}), "position: [0, 7]: 'W4h' is not a piece"},
        {Sparse({{0, 7, "W11mh"}}), "position: [0, 7]: 'W11mh' is not a piece"},
        {Sparse({{0, 7, "W10p1"}}), "position: [0, 7]: 'W10p1' is not a piece"},
        {Sparse({{0, 7, "W12p2"}}), "position: [0, 7]: 'W12p2' is not a piece"},
        {Sparse({{0, 7, "W10p"}}), "position: [0, 7]: 'W10p' is not a piece"},
        {Sparse({}).substr(0, Sparse({}).size() - 1) + "N",
         "position: the text must end with a space and the side to move, W or B"},
        {". . . . . . . . W", "position: 1 rows, a board has 8"},
        {Sparse({}, 'W', 3), "position: row 7 has 3 places, a row has 1, 4 or 8"},
        {". . . ./. . . ./. . . ./. . ./. . . ./. . . ./. . . ./. . . . W",
         "position: row 4 has 3 places, row 7 has 4"},
        {". . . ./. . . ./. . . ./. .  ./. . . ./. . . ./. . . ./. . . . W",
         "position: [4, 2]: '' is not a piece"},
    };
    for (const BadText& c : cases) {
        PositionParse parse = ParsePositionText(c.text);
        EXPECT_FALSE(parse.position) << c.text;
        EXPECT_EQ(parse.error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace chess::testing
