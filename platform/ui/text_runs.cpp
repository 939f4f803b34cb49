/*
 * Turns a line of UTF-8 into runs for shaping, in display order, and breaks longer text into lines
 * by a width function the caller supplies. SplitRuns decodes the line, has FriBidi give each
 * character a level and a place on the line, finds its script through Classify and ScriptOf, and
 * starts a new run where level or script changes. ScriptTag combines a run's script with the
 * flavour found for the whole line. BreakLines works apart from this and shares only Classify, to
 * find the CJK characters it may break between.
 */
#include "platform/ui/text_runs.h"

#include <fribidi.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ui/text_format.h"

namespace chess::ui {

namespace {

// Finer than Script: digits and neutral characters have no script of their own, and SplitRuns
// decides where they go.
enum class CharClass { Latin, Arabic, Devanagari, Cjk, Digit, Neutral };

// The tests run from narrow to wide, and what no range claims ends as Latin. U+3000 and the
// full-width punctuation at U+FF00 count as Cjk, not as Neutral.
CharClass Classify(char32_t c) {
    if (c >= '0' && c <= '9')
        return CharClass::Digit;
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? CharClass::Latin
                                                                : CharClass::Neutral;
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
        (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF)) {
        // Must come before the Arabic return, since these digits lie inside the Arabic range.
        if (c >= 0x0660 && c <= 0x0669)
            return CharClass::Digit;  // Arabic-Indic digits
        return CharClass::Arabic;     // letters and Arabic punctuation
    }
    if (c >= 0x0900 && c <= 0x097F)
        return CharClass::Devanagari;
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
        (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF))
        return CharClass::Cjk;
    if (c == 0x00A0 || (c >= 0x2000 && c <= 0x206F) || c == 0x00AB || c == 0x00BB || c == 0x00B7)
        return CharClass::Neutral;  // spaces and general punctuation
    return CharClass::Latin;        // Latin, Greek, Cyrillic and symbols: the Latin font has them
}

Script ScriptOf(CharClass c) {
    switch (c) {
        case CharClass::Arabic:
            return Script::Arabic;
        case CharClass::Devanagari:
            return Script::Devanagari;
        case CharClass::Cjk:
            return Script::Cjk;
        default:
            return Script::Latin;
    }
}

bool IsKana(char32_t c) {
    return c >= 0x3040 && c <= 0x30FF;
}
bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7AF);
}

}  // namespace

ShapedLine SplitRuns(std::string_view line) {
    ShapedLine shaped;
    const std::vector<char32_t> chars = DecodeUtf8(line);
    // Kana wins wherever it stands: it overwrites any flavour, while hangul replaces only Chinese.
    // A line with both ends as Japanese in either order.
    for (char32_t c : chars) {
        if (IsKana(c))
            shaped.cjk = CjkFlavour::Japanese;
        if (IsHangul(c) && shaped.cjk == CjkFlavour::Chinese)
            shaped.cjk = CjkFlavour::Korean;
    }
    // The steps below need at least one character: chars.size() - 1 would wrap around on an empty
    // line.
    if (chars.empty())
        return shaped;

    // 1. The standard bidirectional algorithm: each character's embedding level (odd: right
    // to left), the line's direction from its first strong letter, and the visual order.
    const auto n = static_cast<FriBidiStrIndex>(chars.size());
    const std::vector<FriBidiChar> text(chars.begin(), chars.end());
    std::vector<FriBidiCharType> types(chars.size());
    std::vector<FriBidiBracketType> brackets(chars.size());
    std::vector<FriBidiLevel> levels(chars.size(), 0);
    fribidi_get_bidi_types(text.data(), n, types.data());
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // A result of 0 means failure; the line is then treated as plain left-to-right text, all at
    // level 0.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                            levels.data()) == 0) {
        direction = FRIBIDI_PAR_LTR;
        std::fill(levels.begin(), levels.end(), 0);
    }
    shaped.rightToLeft = FRIBIDI_IS_RTL(direction);
    std::vector<FriBidiStrIndex> visualToLogical(chars.size());
    for (FriBidiStrIndex i = 0; i < n; ++i)
        visualToLogical[static_cast<size_t>(i)] = i;
    std::vector<FriBidiLevel> lineLevels = levels;  // the reordering adjusts its copy
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), n, 0, direction,
                             lineLevels.data(), nullptr, visualToLogical.data()) == 0) {
        for (FriBidiStrIndex i = 0; i < n; ++i)  // no order found: the reading order stands
            visualToLogical[static_cast<size_t>(i)] = i;
    }
    // The inverse table: visualToLogical tells which character stands at a place, this one where
    // each character stands. {2, 0, 1} becomes {1, 2, 0}.
    std::vector<size_t> visualPosition(chars.size());
    for (size_t v = 0; v < chars.size(); ++v)
        visualPosition[static_cast<size_t>(visualToLogical[v])] = v;

    // 2. The script of each character; spaces and punctuation take the script of their
    // neighbours at the same level, so they are shaped with the words around them.
    std::vector<std::optional<Script>> scripts(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) {
        const CharClass k = Classify(chars[i]);
        if (k == CharClass::Digit)
            scripts[i] = Script::Latin;
        else if (k != CharClass::Neutral)
            scripts[i] = ScriptOf(k);
    }
    // The forward pass comes first, so a space between two words of one level joins the word
    // before it. The backward pass then serves neutrals with nothing before them to copy, such as
    // the bracket in "(漢".
    for (size_t i = 1; i < chars.size(); ++i)
        if (!scripts[i] && scripts[i - 1] && levels[i] == levels[i - 1])
            scripts[i] = scripts[i - 1];
    for (size_t i = chars.size() - 1; i > 0; --i)
        if (!scripts[i - 1] && scripts[i] && levels[i] == levels[i - 1])
            scripts[i - 1] = scripts[i];

    // 3. Runs: one level and one script each, their text in reading order; then in display
    // order, by where their characters stand on the line.
    std::vector<std::pair<size_t, TextRun>> runs;  // first visual position, run
    for (size_t i = 0; i < chars.size(); ++i) {
        const bool rtl = (levels[i] & 1) != 0;
        // A neutral still without a script has no neighbour at its level to copy from, so its
        // direction picks one.
        const Script script = scripts[i].value_or(rtl ? Script::Arabic : Script::Latin);
        // For the first character runs is empty and the test stops there, so levels[i - 1] is not
        // read at 0. The level is compared as well as the direction because levels 0 and 2 both
        // run left to right yet may be placed apart.
        if (runs.empty() || runs.back().second.rightToLeft != rtl ||
            runs.back().second.script != script || levels[i] != levels[i - 1]) {
            runs.push_back({visualPosition[i], TextRun{"", script, rtl}});
        }
        auto& [first, run] = runs.back();
        // In a right-to-left run the first character read stands furthest right, so the run's
        // leftmost place is the smallest one seen.
        first = std::min(first, visualPosition[i]);
        run.text += EncodeUtf8(chars[i]);
    }
    // Two Arabic letters, a space and "12" take the places 4, 3, 2 and 0, 1. The Arabic run starts
    // at 2 and the number at 0, so the number comes first. The text inside each run stays in
    // reading order.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [first, run] : runs)
        shaped.runs.push_back(std::move(run));
    return shaped;
}

const char* ScriptTag(const TextRun& run, CjkFlavour cjk) {
    switch (run.script) {
        case Script::Latin:
            return "Latn";
        case Script::Arabic:
            return "Arab";
        case Script::Devanagari:
            return "Deva";
        case Script::Cjk:
            // The flavour belongs to the line, not the run: a run of Han characters alone is
            // tagged "Hira" when kana stands elsewhere in the line.
            return cjk == CjkFlavour::Japanese ? "Hira"
                   : cjk == CjkFlavour::Korean ? "Hang"
                                               : "Hani";
    }
    return "Latn";
}

std::vector<std::string> BreakLines(std::string_view text, float maxWidth,
                                    const std::function<float(std::string_view)>& width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The end itself is a valid start: empty text gives one empty line, and "a\n" gives "a" and an
    // empty line.
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        const std::string_view paragraph = text.substr(
            start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        // Tokens: a word with the spaces after it, or one CJK character.
        std::vector<std::string> tokens;
        std::string current;
        for (char32_t c : DecodeUtf8(paragraph)) {
            if (Classify(c) == CharClass::Cjk) {
                if (!current.empty())
                    tokens.push_back(std::move(current));
                // A moved-from string has no promised content, so it is cleared before it is used
                // again.
                current.clear();
                tokens.push_back(EncodeUtf8(c));
                continue;
            }
            // A token ends at the first character after its spaces: "ab  cd" gives "ab  " and
            // "cd".
            if (c != ' ' && !current.empty() && current.back() == ' ') {
                tokens.push_back(std::move(current));
                current.clear();
            }
            current += EncodeUtf8(c);
        }
        if (!current.empty())
            tokens.push_back(current);
        std::string line;
        for (const std::string& token : tokens) {
            // Only a line that already has text is closed, so a token wider than maxWidth gets a
            // line to itself and is not split.
            if (!line.empty() && width(line + token) > maxWidth) {
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
                lines.push_back(line);
                line.clear();
            }
            line += token;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // Added even when empty, so blank lines in the text are kept.
        lines.push_back(line);
        if (newline == std::string_view::npos)
            break;
        start = newline + 1;
    }
    return lines;
}

}  // namespace chess::ui
