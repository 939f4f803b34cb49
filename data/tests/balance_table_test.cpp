/*
 * Pins how table text turns into cells and numbers. GetTable splits on line feeds and commas and
 * keeps each piece untouched, while ReadCell trims when a cell is read and gives an empty optional
 * for a position outside the table. ReadNumberCell and ParseWholeNumber accept a cell only if the
 * whole trimmed text is one number.
 */
#include "data/balance_table.h"

#include <gtest/gtest.h>

namespace chess {
namespace {

TEST(GetTable, SplitsRowsAndCellsKeepingEmptyPieces) {
    Table table = GetTable("a,b\n,c,\n\nd");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], (std::vector<std::string>{"a", "b"}));
    // Two commas make three cells, so ",c," keeps an empty cell on each side.
    EXPECT_EQ(table[1], (std::vector<std::string>{"", "c", ""}));
    EXPECT_EQ(table[2], (std::vector<std::string>{""}));
    EXPECT_EQ(table[3], (std::vector<std::string>{"d"}));
}

TEST(GetTable, TrailingLineFeedGivesALastRowWithOneEmptyCell) {
    Table table = GetTable("Header\nrow\n");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2], (std::vector<std::string>{""}));
}

TEST(GetTable, EmptyTextIsOneRowWithOneEmptyCell) {
    Table table = GetTable("");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], (std::vector<std::string>{""}));
}

TEST(GetTable, CellsAreKeptAsReceivedAndTrimmedWhenRead) {
    Table table = GetTable("h\r\n  name \t, 42\r\n");
    // The carriage return stays in the stored cell and goes only when ReadCell trims, so files
    // with either line ending read alike.
    EXPECT_EQ(table[1][1], " 42\r");
    EXPECT_EQ(ReadCell(table, 1, 0), "name");
    EXPECT_EQ(ReadCell(table, 1, 1), "42");
    EXPECT_EQ(ReadNumberCell(table, 1, 1), 42);
    EXPECT_EQ(ReadCell(table, 0, 0), "h");
}

TEST(GetTable, MissingRowsAndCellsReadAsAbsent) {
    Table table = GetTable("h\nx");
    EXPECT_FALSE(ReadCell(table, 1, 1).has_value());
    EXPECT_FALSE(ReadCell(table, 2, 0).has_value());
    EXPECT_FALSE(ReadNumberCell(table, 5, 0).has_value());
}

TEST(ParseWholeNumber, AcceptsOnlyWholeDecimalNumbersThatFit) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Outer blanks are trimmed, inner ones are not. 99999999999 has a valid form but exceeds a
    // 32-bit int.
    const Case cases[] = {
        {"0", 0},
        {"12", 12},
        {"-7", -7},
        {" 13\r", 13},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"a12", std::nullopt},
        {"1 2", std::nullopt},
        {"+3", std::nullopt},
        {"99999999999", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace chess
