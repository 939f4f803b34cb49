/*
 * Turns the one-line position text into a Position and back. Parsing takes the side to move off
 * the end, splits the rest into rows and the rows into tokens, checks the shape, and reads each
 * token by consuming it from the front. The first fault ends the parse with a message and no
 * position. Formatting walks the places in the same order and writes the marks in the order the
 * parser takes them.
 */
#include "board/position_text.h"

#include <charconv>
#include <vector>

namespace chess {

namespace {

constexpr int kRows = 8;

// Separators next to each other yield an empty part, and an empty text yields one empty part;
// ParsePlace refuses such parts, so a doubled space is an error.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

// A positive whole number without a leading zero, consumed from the front of text.
std::optional<int> TakeNumber(std::string_view& text) {
    // Four digits at most keep the value within 9999, so the conversion cannot overflow an int; a
    // fifth digit stays in the text for the caller to deal with.
    size_t digits = 0;
    while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    // Refusing a leading zero also rules out 0 itself, so a parsed kind is never Neither.
    if (digits == 0 || text[0] == '0')
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    return value;
}

bool TakeMark(std::string_view& text, char mark) {
    if (text.empty() || text[0] != mark)
        return false;
    text.remove_prefix(1);
    return true;
}

char ColorLetter(GameColor color) {
    return color == GameColor::Black ? 'B' : 'W';
}

// One place's text; an empty optional when it is not a piece as written above.
std::optional<PlacePosition> ParsePlace(std::string_view token) {
    PlacePosition entry;
    if (token == ".")
        return entry;
    if (token.empty() || (token[0] != 'W' && token[0] != 'B'))
        return std::nullopt;
    entry.gameColor = token[0] == 'W' ? GameColor::White : GameColor::Black;
    token.remove_prefix(1);
    const std::optional<int> number = TakeNumber(token);
    if (!number || *number > kPieceKindCount)
        return std::nullopt;
    entry.pieceType = static_cast<PieceType>(*number);
    const bool isSpy = entry.pieceType == PieceType::Spy;
    // The order of these calls fixes the order of the marks: a Spy's "hm" sets both, while "mh"
    // takes the m and leaves an h behind. For another kind the test stops before TakeMark, so the
    // mark stays in the token and the check for leftovers below refuses it.
    entry.isHiding = isSpy && TakeMark(token, 'h');
    entry.isMoved = isSpy && TakeMark(token, 'm');
    entry.isPowerChanged = entry.pieceType == PieceType::Assassin && TakeMark(token, 'a');
    if (entry.pieceType == PieceType::Princess && TakeMark(token, 'p')) {
        const std::optional<int> length = TakeNumber(token);
        // A range of 1 is written without a mark, so "p1" is refused and each range has a single
        // spelling.
        if (!length || *length < 2)
            return std::nullopt;
        entry.moveLength = *length;
    }
    if (!token.empty())
        return std::nullopt;
    return entry;
}

}  // namespace

std::string FormatPlace(int positionNumber, int positionSymbol) {
    std::string text = "[";
    text += std::to_string(positionNumber);
    text += ", ";
    text += std::to_string(positionSymbol);
    text += ']';
    return text;
}

PositionParse ParsePositionText(std::string_view text) {
    PositionParse result;
    // The length is tested first, since size() - 2 would wrap around on a shorter text.
    if (text.size() < 2 || text[text.size() - 2] != ' ' ||
        (text.back() != 'W' && text.back() != 'B')) {
        result.error = "position: the text must end with a space and the side to move, W or B";
        return result;
    }
    Position position;
    position.turnColor = text.back() == 'W' ? GameColor::White : GameColor::Black;
    const std::vector<std::string_view> rows = Split(text.substr(0, text.size() - 2), '/');
    if (rows.size() != kRows) {
        result.error = "position: " + std::to_string(rows.size()) + " rows, a board has 8";
        return result;
    }
    position.boardNumbersCount = kRows;
    std::vector<std::vector<std::string_view>> tokens;
    for (std::string_view row : rows)
        tokens.push_back(Split(row, ' '));
    // The first row in the text, row 7, sets the width that the other rows must match.
    const size_t columns = tokens[0].size();
    if (columns != 1 && columns != 4 && columns != 8) {
        result.error =
            "position: row 7 has " + std::to_string(columns) + " places, a row has 1, 4 or 8";
        return result;
    }
    position.boardSymbolsCount = static_cast<int>(columns);
    // The resize fills the board with empty places. At() needs boardSymbolsCount set by now: with
    // 8 columns, row 7, column 0 is index 56.
    position.places.resize(kRows * columns);
    for (int i = 0; i < kRows; ++i) {
        // The text begins with the highest row: i = 0 is row 7 and i = 7 is row 0.
        const int row = kRows - 1 - i;
        if (tokens[static_cast<size_t>(i)].size() != columns) {
            result.error = "position: row " + std::to_string(row) + " has " +
                           std::to_string(tokens[static_cast<size_t>(i)].size()) +
                           " places, row 7 has " + std::to_string(columns);
            return result;
        }
        for (size_t column = 0; column < columns; ++column) {
            const std::string_view token = tokens[static_cast<size_t>(i)][column];
            const std::optional<PlacePosition> entry = ParsePlace(token);
            if (!entry) {
                result.error = "position: " + FormatPlace(row, static_cast<int>(column)) + ": '" +
                               std::string(token) + "' is not a piece";
                return result;
            }
            position.At(row, static_cast<int>(column)) = *entry;
        }
    }
    // The result receives its position only here, after every token has been read, so a caller
    // never sees a half-filled board.
    result.position = std::move(position);
    return result;
}

std::string FormatPositionText(const Position& position) {
    std::string text;
    // Rows go downwards to match the parser, and the '/' is left out after row 0, where the side
    // to move follows.
    for (int row = position.boardNumbersCount - 1; row >= 0; --row) {
        for (int column = 0; column < position.boardSymbolsCount; ++column) {
            if (column > 0)
                text += ' ';
            const PlacePosition& entry = position.At(row, column);
            if (entry.pieceType == PieceType::Neither) {
                text += '.';
                continue;
            }
            text += ColorLetter(entry.gameColor);
            text += std::to_string(ToNumber(entry.pieceType));
            if (entry.isHiding)
                text += 'h';
            if (entry.isMoved)
                text += 'm';
            if (entry.isPowerChanged)
                text += 'a';
            if (entry.moveLength != 1)
                text += 'p' + std::to_string(entry.moveLength);
        }
        if (row > 0)
            text += '/';
    }
    text += ' ';
    text += ColorLetter(position.turnColor);
    return text;
}

}  // namespace chess
