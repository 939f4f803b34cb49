#pragma once
// Splits a line of text into runs of one writing system and one direction each, so that every
// run is shaped with a font that has its letters (Latin and Cyrillic, Arabic, Devanagari, CJK),
// and orders the runs for display by the standard bidirectional algorithm (GNU FriBidi): a line
// whose first strong letter is Arabic runs from right to left, numbers and Latin words keep
// their left-to-right order inside it, and spaces and punctuation go where the algorithm puts
// them (a space between an Arabic word and a Latin one takes the line's direction).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace chess::ui {

enum class Script { Latin, Arabic, Devanagari, Cjk };

struct TextRun {
    std::string text;  // UTF-8, in reading order
    Script script = Script::Latin;
    bool rightToLeft = false;
};

// The CJK variant a line needs: Japanese when it has kana, Korean with hangul, else Chinese.
enum class CjkFlavour { Chinese, Japanese, Korean };

struct ShapedLine {
    std::vector<TextRun> runs;  // in display order, left to right
    bool rightToLeft = false;   // the line's own direction (it is aligned from the right)
    CjkFlavour cjk = CjkFlavour::Chinese;
};

ShapedLine SplitRuns(std::string_view line);

// The script tag HarfBuzz shapes a run with ("Latn", "Arab", "Deva", "Hani", "Hira", "Hang").
const char* ScriptTag(const TextRun& run, CjkFlavour cjk);

// Greedy line breaking: words go on a line while `width` says they fit in maxWidth; CJK text
// may break between any two characters. Explicit newlines always break.
std::vector<std::string> BreakLines(std::string_view text, float maxWidth,
                                    const std::function<float(std::string_view)>& width);

}  // namespace chess::ui
