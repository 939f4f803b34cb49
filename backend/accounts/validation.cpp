/*
 * Checks addresses, passwords, names and ids against length limits and permitted characters, and
 * brings addresses and display names to one spelling. Texts limited to ASCII are tested byte by
 * byte, so their size is also their number of characters. Passwords, user names and display names
 * go through Utf8Characters, and display names then through utf8proc. Nothing is kept between
 * calls and bad input is reported by the return value. NormalizeEmail does not validate, and
 * IsValidEmail does not change case, so a caller may need both.
 */
#include "backend/accounts/validation.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

namespace chess::backend {

namespace {

// Bytes of multi-byte characters fail on either kind of char: negative when signed, above 127 when
// unsigned.
bool IsAsciiPrintableNoSpace(char c) {
    return c > ' ' && c < 127;
}

// Written out because std::isalnum depends on the locale and is undefined for negative values.
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Counts the characters of well-formed UTF-8 without control characters; -1 when it is not.
long Utf8Characters(std::string_view text) {
    // Empty text gives 0 and bad text -1, so callers that need content test for more than 0.
    long count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            length = 1;
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return -1;
        }
        if (i + length > text.size())
            return -1;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
        // 0xE9.
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return -1;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by length. C0 AF decodes to 0x2F,
        // below the 0x80 for two bytes, and is refused.
        static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return -1;  // overlong forms and surrogates
        }
        // Refuses tab, line breaks and DEL too, along with the control codes from 0x80 to 0x9F.
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            return -1;
        i += length;
    }
    return count;
}

// Characters a name may show: none that is invisible, turns the text's direction, breaks
// the line or has no meaning yet, so two names that look alike are alike in the store.
bool IsAllowedInDisplayName(utf8proc_int32_t code) {
    // Catches invisible characters that the categories below would let through, such as the Hangul
    // filler, which counts as a letter.
    if (utf8proc_get_property(code)->ignorable)
        return false;
    switch (utf8proc_category(code)) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return false;
        case UTF8PROC_CATEGORY_ZS:
            // Other spaces, such as the no-break space, look the same as the ordinary one and are
            // refused.
            return code == ' ';
        default:
            return true;
    }
}

}  // namespace

bool IsValidEmail(std::string_view email) {
    if (email.empty() || email.size() > limits::kEmail)
        return false;
    if (!std::all_of(email.begin(), email.end(), IsAsciiPrintableNoSpace))
        return false;
    const size_t at = email.find('@');
    if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != email.npos) {
        return false;
    }
    const std::string_view domain = email.substr(at + 1);
    const size_t dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

std::string NormalizeEmail(std::string_view email) {
    std::string out(email);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The limits count bytes, so an accented letter stored as two bytes counts twice.
bool IsValidPassword(std::string_view password) {
    return password.size() >= limits::kPasswordMin && password.size() <= limits::kPasswordMax &&
           Utf8Characters(password) > 0;
}

std::optional<std::string> NormalizeDisplayName(std::string_view name) {
    if (Utf8Characters(name) <= 0)
        return std::nullopt;
    utf8proc_uint8_t* composed = nullptr;
    // Composing joins a letter and its accent: "e" followed by U+0301 becomes the single U+00E9,
    // so both spellings give the same name. The result is allocated for the caller, hence the free
    // below.
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                     static_cast<utf8proc_ssize_t>(name.size()), &composed,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length < 0)
        return std::nullopt;
    std::string nfc(reinterpret_cast<const char*>(composed), static_cast<size_t>(length));
    std::free(composed);
    if (nfc.empty() || nfc.front() == ' ' || nfc.back() == ' ')
        return std::nullopt;
    // Counted after composing, so a letter and an accent that were joined count as one towards the
    // limit.
    size_t characters = 0;
    for (utf8proc_ssize_t at = 0; at < length; ++characters) {
        utf8proc_int32_t code = 0;
        // The text is known to be valid UTF-8, so each step moves forward by at least one byte.
        at += utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(nfc.data()) + at,
                               length - at, &code);
        if (!IsAllowedInDisplayName(code))
            return std::nullopt;
    }
    if (characters > limits::kDisplayName)
        return std::nullopt;
    return nfc;
}

// Also true for a name that composing would change; the form to compare is the one
// NormalizeDisplayName returns.
bool IsValidDisplayName(std::string_view name) {
    return NormalizeDisplayName(name).has_value();
}

// The limit counts characters, not bytes. Only the ASCII space is refused here, and the display
// name's character rules do not apply.
bool IsValidUsername(std::string_view name) {
    const long count = Utf8Characters(name);
    return count > 0 && static_cast<size_t>(count) <= limits::kUsername &&
           name.find(' ') == std::string_view::npos;
}

bool IsValidDeviceId(std::string_view id) {
    return !id.empty() && id.size() <= limits::kDeviceId &&
           std::all_of(id.begin(), id.end(), IsAsciiPrintableNoSpace);
}

bool IsValidName(std::string_view name) {
    return !name.empty() && name.size() <= limits::kName &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.'; });
}

// The same characters as IsValidName, but without the dot.
bool IsValidSessionId(std::string_view id) {
    return !id.empty() && id.size() <= limits::kSessionId &&
           std::all_of(id.begin(), id.end(),
                       [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '-'; });
}

// The form NewId produces; the same digits in lower case are refused.
bool IsValidAccountId(std::string_view id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace chess::backend
