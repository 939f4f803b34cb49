/*
 * Splits comma-separated text into rows of owned strings and reads single cells back as trimmed
 * text or as an int. Split only hands out views into the source, and GetTable copies each one into
 * a string, so a table can outlive its text. Reads check bounds first, then trim, then parse, and
 * answer nullopt at the first step that fails.
 */
#include "data/balance_table.h"

#include <charconv>

namespace chess {

namespace {

constexpr char kLineEnding = '\n';
constexpr char kCellSeparator = ',';

// Gives one piece more than there are separators, so the result is never empty: "a,,b" gives "a",
// "" and "b".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

Table GetTable(std::string_view text) {
    Table table;
    for (std::string_view row : Split(text, kLineEnding)) {
        std::vector<std::string> cells;
        for (std::string_view cell : Split(row, kCellSeparator))
            cells.emplace_back(cell);
        table.push_back(std::move(cells));
    }
    return table;
}

// The view points into the table's own string, so it must not be kept once the table changes.
std::optional<std::string_view> ReadCell(const Table& table, size_t row, size_t column) {
    if (row >= table.size() || column >= table[row].size())
        return std::nullopt;
    return Trim(table[row][column]);
}

std::optional<int> ParseWholeNumber(std::string_view text) {
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing "12a" yields 12 but leaves end before the "a", so it is refused; overflow arrives in
    // error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> ReadNumberCell(const Table& table, size_t row, size_t column) {
    auto cell = ReadCell(table, row, column);
    if (!cell)
        return std::nullopt;
    return ParseWholeNumber(*cell);
}

}  // namespace chess
