#pragma once
// The text form of a balance table: rows split at every line feed, cells split at every comma,
// empty pieces kept (a text that ends with a line feed has a last row with one empty cell).
// There is no quoting. Cells are stored as received; readers trim them, which also drops the
// carriage return of a CRLF line ending. Row 0 is a header for people and is never read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chess {

using Table = std::vector<std::vector<std::string>>;

Table GetTable(std::string_view text);

// The cell at (row, column) with leading and trailing white space removed; nullopt when the
// table has no such row or the row no such cell.
std::optional<std::string_view> ReadCell(const Table& table, size_t row, size_t column);

// A whole decimal number (an optional minus sign and digits, nothing else once trimmed) that
// fits an int; nullopt otherwise.
std::optional<int> ParseWholeNumber(std::string_view text);

// ReadCell followed by ParseWholeNumber.
std::optional<int> ReadNumberCell(const Table& table, size_t row, size_t column);

}  // namespace chess
