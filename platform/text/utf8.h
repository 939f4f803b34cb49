#pragma once
// Reading UTF-8 one sequence at a time: the one place that knows how a lead byte tells the
// length of its sequence. Checking text strictly and decoding it leniently both build on it.

#include <cstddef>
#include <string_view>

namespace chess {

enum class Utf8Status {
    Ok,               // a whole sequence; its code point may still be overlong or a surrogate
    BadLead,          // the byte starts no sequence
    CutOff,           // the text ends inside the sequence
    BadContinuation,  // a byte inside the sequence is no continuation byte
};

struct Utf8Sequence {
    Utf8Status status;
    char32_t codePoint;  // the bits the sequence carries (Ok only)
    size_t length;       // its bytes, lead byte included (Ok only)
};

// The sequence that starts at text[at]; at must be inside the text.
Utf8Sequence ReadUtf8Sequence(std::string_view text, size_t at);

}  // namespace chess
