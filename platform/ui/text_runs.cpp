#include "platform/ui/text_runs.h"

#include "platform/ui/text_format.h"

namespace chess::ui {

namespace {

enum class CharClass { Latin, Arabic, Devanagari, Cjk, Digit, Neutral };

CharClass Classify(char32_t c) {
    if (c >= '0' && c <= '9')
        return CharClass::Digit;
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? CharClass::Latin
                                                                : CharClass::Neutral;
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
        (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB50 && c <= 0xFDFF) ||
        (c >= 0xFE70 && c <= 0xFEFF)) {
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
    bool sawStrong = false;
    for (char32_t c : chars) {
        if (IsKana(c))
            shaped.cjk = CjkFlavour::Japanese;
        if (IsHangul(c) && shaped.cjk == CjkFlavour::Chinese)
            shaped.cjk = CjkFlavour::Korean;
        const CharClass k = Classify(c);
        if (!sawStrong && k != CharClass::Digit && k != CharClass::Neutral) {
            shaped.rightToLeft = k == CharClass::Arabic;
            sawStrong = true;
        }
    }
    // Logical runs: a change of script starts a run; neutrals stay with the run before them,
    // digits form a left-to-right run of their own inside Arabic.
    std::vector<TextRun> logical;
    for (char32_t c : chars) {
        const CharClass k = Classify(c);
        if (logical.empty()) {
            const Script s = k == CharClass::Neutral || k == CharClass::Digit
                                 ? (shaped.rightToLeft && k == CharClass::Neutral ? Script::Arabic
                                                                                  : Script::Latin)
                                 : ScriptOf(k);
            logical.push_back({EncodeUtf8(c), s, s == Script::Arabic});
            continue;
        }
        TextRun& last = logical.back();
        bool same = false;
        if (k == CharClass::Neutral)
            same = true;
        else if (k == CharClass::Digit)
            same = !last.rightToLeft;
        else
            same = ScriptOf(k) == last.script && last.rightToLeft == (k == CharClass::Arabic);
        if (same) {
            last.text += EncodeUtf8(c);
        } else {
            const Script s = k == CharClass::Digit ? Script::Latin : ScriptOf(k);
            logical.push_back({EncodeUtf8(c), s, s == Script::Arabic});
        }
    }
    if (shaped.rightToLeft)
        shaped.runs.assign(logical.rbegin(), logical.rend());
    else
        shaped.runs = std::move(logical);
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
                current.clear();
                tokens.push_back(EncodeUtf8(c));
                continue;
            }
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
        lines.push_back(line);
        if (newline == std::string_view::npos)
            break;
        start = newline + 1;
    }
    return lines;
}

}  // namespace chess::ui
