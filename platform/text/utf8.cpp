/*
 * Decodes one sequence: the high bits of the lead byte tell how many bytes follow, its low bits
 * start the code point, and each following byte adds six more.
 */
#include "platform/text/utf8.h"

namespace chess {

Utf8Sequence ReadUtf8Sequence(std::string_view text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        return {Utf8Status::Ok, c, 1};
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return {Utf8Status::BadLead, 0, 0};
    }
    // Checked before any following byte is read. With at on the last byte, one byte is left, too
    // few even for extra = 1.
    if (text.size() - at <= extra)
        return {Utf8Status::CutOff, 0, 0};
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return {Utf8Status::BadContinuation, 0, 0};
        // For E6 97 A5, cp goes from 6 to 0x197 to 0x65E5.
        cp = (cp << 6) | (next & 0x3F);
    }
    return {Utf8Status::Ok, cp, extra + 1};
}

}  // namespace chess
