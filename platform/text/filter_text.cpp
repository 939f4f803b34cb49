/*
 * Builds the quoted text byte by byte: it's becomes 'it''s', an empty value ''.
 */
#include "platform/text/filter_text.h"

namespace chess {

std::string QuoteFilterText(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

}  // namespace chess
