/*
 * Fills numbered placeholders and counts, cuts, decodes and encodes UTF-8 text. Counting and
 * cutting look only at the bytes and take each one that is not a continuation byte as the start of
 * a character. Decoding goes through ReadUtf8Sequence and puts U+FFFD for what it rejects, so on
 * malformed text the count and the decoded length can differ.
 */
#include "platform/ui/text_format.h"

#include "platform/text/utf8.h"

namespace chess::ui {

std::string FillArguments(std::string_view text, const std::vector<std::string>& args) {
    if (args.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const size_t close = text.find('}', i + 1);
            // One to three characters may stand between the braces: "{}" and "{1234}" (close - i
            // is 5) are copied as they are.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (text[k] < '0' || text[k] > '9')
                        digits = false;
                    index = index * 10 + static_cast<size_t>(text[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    // The loop's own step passes the closing brace. The inserted argument is not
                    // scanned again, so a "{1}" inside it stays.
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

static bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text)
        if (!IsContinuation(c))
            ++count;
    return count;
}

void Utf8PopBack(std::string& text) {
    while (!text.empty() && IsContinuation(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

std::string Utf8Prefix(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cut falls just before the lead byte of the first character too many: for "éa" and a
        // count of 1 that is byte 2, after both bytes of "é".
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (seen == count)
                return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const Utf8Sequence s = ReadUtf8Sequence(text, i);
        if (s.status == Utf8Status::Ok) {
            out.push_back(s.codePoint);
            i += s.length;
        } else {
            out.push_back(0xFFFD);
            // A CutOff status ends the decoding after one U+FFFD; another failure skips one byte
            // and tries again from the next.
            if (s.status == Utf8Status::CutOff)
                break;
            ++i;
        }
    }
    return out;
}

// The value is not checked, so the caller passes a valid code point. U+20AC takes the three-byte
// branch and gives E2 82 AC.
std::string EncodeUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace chess::ui
