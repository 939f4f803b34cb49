/*
 * Builds an account name from the start of an email address by copying its characters without dots
 * and at signs, up to a length counted in characters.
 */
#include "menu/account_name.h"

#include "platform/text/utf8.h"

namespace chess {

std::string AccountNameFromEmail(std::string_view email) {
    std::string name;
    size_t characters = 0;
    for (size_t at = 0; at < email.size() && characters < kAccountNameLength;) {
        const Utf8Sequence sequence = ReadUtf8Sequence(email, at);
        // A malformed sequence is taken as one byte, so the loop still moves forward.
        const size_t length = sequence.status == Utf8Status::Ok ? sequence.length : 1;
        const char c = email[at];
        if (c != '.' && c != '@') {
            name.append(email.substr(at, length));
            ++characters;
        }
        at += length;
    }
    return name;
}

}  // namespace chess
