/*
 * Turns script text into a list of moves, all or nothing. The text is cut into lines, each line
 * into words and each word into a bounded number; the first bad line empties the list and leaves a
 * reason with its line number. Loading from disk adds a size limit and then hands the bytes to the
 * same parser, so both entry points accept the same format.
 */
#include "match/move_script.h"

#include <charconv>
#include <fstream>

namespace chess {

namespace {

// Rows and columns count from 0, so the highest accepted value is kMaxPlaces - 1 = 7.
constexpr int kMaxPlaces = 8;
// A script is a game's worth of moves, not a data file.
constexpr size_t kMaxScriptBytes = 1 << 20;

// The words are views into `text` and live no longer than its characters. A carriage return counts
// as a blank, so files with Windows line ends parse too; a blank text gives no words.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
            ++i;
        // Trailing blanks bring `i` to the end with nothing after them; without this test they
        // would add an empty word and spoil the word count.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number from 0 to `high`: "3x" stops before the end, "-1" is below 0,
// "+3" is not taken by from_chars, and a value too large for int comes back as an error.
std::optional<int> Number(std::string_view word, int high) {
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size() || value < 0 || value > high)
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view word, std::string_view reason) {
    std::string text;
    text.reserve(word.size() + reason.size() + 2);
    text.append("\"").append(word).append("\" ").append(reason);
    return text;
}

// Empty when the line holds a move; the reason otherwise.
std::string ParseLine(std::string_view text, ScriptedMove& move) {
    const std::vector<std::string_view> words = Words(text);
    if (words.size() != 4 && words.size() != 5)
        return "a move is SR SC TR TC [RANDOM]";
    // In the order of the words: "1 0 3 0" fills start row 1, start column 0, target row 3, target
    // column 0.
    int* const places[] = {&move.start.row, &move.start.column, &move.target.row,
                           &move.target.column};
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<int> value = Number(words[i], kMaxPlaces - 1);
        if (!value)
            return Quoted(words[i], "is not a row or column from 0 to 7");
        *places[i] = *value;
    }
    if (move.start == move.target)
        return "the start and target places are the same";
    if (words.size() == 5) {
        // With four words this is skipped and randomParameter stays empty, which is different from
        // a given 0.
        move.randomParameter = Number(words[4], kMaxRandomParameter);
        if (!move.randomParameter)
            return Quoted(words[4], "is not a RANDOM from 0 to 99");
    }
    return "";
}

}  // namespace

MoveScriptParse ParseMoveScript(std::string_view text) {
    MoveScriptParse parse;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Steps over the line break. For a last line without one, `end` is the size and `start`
        // goes past it, which ends the loop; a final line break adds no extra line.
        start = end + 1;
        // Counted before comments and blank lines are skipped, so the number in an error matches
        // the line in the file.
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        if (Words(line).empty())
            continue;
        ScriptedMove move;
        move.line = lineNumber;
        if (std::string reason = ParseLine(line, move); !reason.empty()) {
            // Drops the moves of the earlier good lines, so a refused script never yields part of
            // a game.
            parse.moves.clear();
            parse.error = "line " + std::to_string(lineNumber) + ": " + reason;
            return parse;
        }
        parse.moves.push_back(move);
    }
    if (parse.moves.empty())
        parse.error = "no moves in the script";
    return parse;
}

MoveScriptParse LoadMoveScript(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        MoveScriptParse refused;
        refused.error = "cannot be read";
        return refused;
    }
    // One byte more than allowed: a script of exactly 1048576 bytes passes, while a longer one
    // fills the extra byte and is refused without reading the rest.
    std::string text(kMaxScriptBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer leaves the stream in a failed state, which is normal here;
    // gcount still tells how many bytes arrived.
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxScriptBytes) {
        MoveScriptParse refused;
        refused.error = "longer than 1 MB";
        return refused;
    }
    return ParseMoveScript(text);
}

}  // namespace chess
