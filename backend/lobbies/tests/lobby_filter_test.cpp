// The lobby filter's grammar: what parses into which conditions, what is refused, and that a
// quoted value reads back as exactly the text that was quoted.
#include "backend/lobbies/lobby_filter.h"

#include <gtest/gtest.h>

namespace chess::backend {
namespace {

// The cases list their conditions in the order the filter names them, since the loop compares the
// two lists by position.
TEST(LobbyFilterTest, ParsesComparisonsJoinedWithAnd) {
    struct Case {
        const char* filter;
        std::vector<std::pair<LobbyKey, std::string>> conditions;
    };
    // In '''' the outer quotes delimit the text and the inner two are one doubled quote, so the
    // value is a single quote. In the case with "or", both inner quotes are doubled, so the text
    // runs on to the last quote and the "or" is part of one value.
    const std::vector<Case> cases = {
        {"string_key1 eq 'Bob'", {{LobbyKey::StringKey1, "Bob"}}},
        {"  string_key2   eq   'Ann Lee'  ", {{LobbyKey::StringKey2, "Ann Lee"}}},
        {"string_key1 eq 'Bob' and string_key2 eq 'Ann'",
         {{LobbyKey::StringKey1, "Bob"}, {LobbyKey::StringKey2, "Ann"}}},
        {"string_key1 eq 'O''Neil'", {{LobbyKey::StringKey1, "O'Neil"}}},
        {"string_key1 eq ''''", {{LobbyKey::StringKey1, "'"}}},
        {"string_key1 eq ''", {{LobbyKey::StringKey1, ""}}},
        {"string_key1 eq 'x'' or string_key1 eq ''y'",
         {{LobbyKey::StringKey1, "x' or string_key1 eq 'y"}}},
        {"string_key1 eq 'Zoë 李'", {{LobbyKey::StringKey1, "Zoë 李"}}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = ParseLobbyFilter(c.filter, error);
        ASSERT_TRUE(parsed) << c.filter << ": " << error;
        // A fatal check, because the loop indexes both lists by the parsed size.
        ASSERT_EQ(parsed->size(), c.conditions.size()) << c.filter;
        for (size_t i = 0; i < parsed->size(); ++i) {
            EXPECT_EQ((*parsed)[i].key, c.conditions[i].first) << c.filter;
            EXPECT_EQ((*parsed)[i].value, c.conditions[i].second) << c.filter;
        }
    }
}

TEST(LobbyFilterTest, RefusesWhatIsNotAFilter) {
    for (const char* filter :
         {"", "   ", "string_key1 eq 'Bob' or string_key2 eq 'Ann'", "string_key1 ne 'Bob'",
          "string_key1 eq \"Bob\"", "string_key1 eq 'Bob' and", "and string_key1 eq 'Bob'",
          "string_key1 eq 'Bob", "string_key1eq 'Bob'", "(string_key1 eq 'Bob')",
          "string_key1 eq 'a' 'b'", "String_Key1 eq 'Bob'", "string_key1 EQ 'Bob'"}) {
        // A fresh string in each pass, so that a reason left by an earlier filter cannot satisfy
        // the check below.
        std::string error;
        EXPECT_FALSE(ParseLobbyFilter(filter, error)) << filter;
        EXPECT_FALSE(error.empty()) << filter;
    }
    std::string error;
    std::string many = "string_key1 eq 'a'";
    // The first comparison and kLobbyConditionsMax more make 9, one above the limit of 8.
    for (size_t i = 0; i < kLobbyConditionsMax; ++i)
        many += " and string_key2 eq 'b'";
    EXPECT_FALSE(ParseLobbyFilter(many, error));
    // The value alone fills the 1024 bytes; the 17 around it make 1041.
    EXPECT_FALSE(
        ParseLobbyFilter("string_key1 eq '" + std::string(kLobbyFilterMax, 'a') + "'", error));
}

// QuoteFilterText has to supply the outer quotes itself, as the text before it ends in a space.
TEST(LobbyFilterTest, QuotedTextReadsBackAsItself) {
    for (const std::string value : {"Bob", "O'Neil", "'", "''", "x' or string_key1 eq 'y", ""}) {
        std::string error;
        const auto parsed = ParseLobbyFilter("string_key1 eq " + QuoteFilterText(value), error);
        ASSERT_TRUE(parsed) << value;
        ASSERT_EQ(parsed->size(), 1u);
        EXPECT_EQ(parsed->front().value, value);
    }
}

}  // namespace
}  // namespace chess::backend
