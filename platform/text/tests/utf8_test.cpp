/*
 * Runs the sequence reader over a table of short byte strings, covering each length from one to
 * four bytes and each way a read can fail.
 */
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace chess {
namespace {

TEST(Utf8, ReadsOneSequenceFromWhereItIsAsked) {
    struct Case {
        std::string text;
        size_t at;
        Utf8Status status;
        char32_t codePoint;
        size_t length;
    };
    // The second row starts at offset 1, past the x: C3 carries 3 and A9 carries 0x29, so the code
    // point is 3 * 64 + 0x29 = 0xE9.
    const Case cases[] = {
        {"a", 0, Utf8Status::Ok, 'a', 1},
        {"x\xc3\xa9", 1, Utf8Status::Ok, 0xE9, 2},
        {"\xe6\x97\xa5", 0, Utf8Status::Ok, 0x65E5, 3},
        {"\xf0\x9f\x98\x80", 0, Utf8Status::Ok, 0x1F600, 4},
        {"\xc0\x80", 0, Utf8Status::Ok, 0, 2},           // overlong: left to the caller
        {"\xed\xa0\x80", 0, Utf8Status::Ok, 0xD800, 3},  // surrogate: left to the caller
        {"\x80", 0, Utf8Status::BadLead, 0, 0},
        {"\xff", 0, Utf8Status::BadLead, 0, 0},
        {"\xe6\x97", 0, Utf8Status::CutOff, 0, 0},
        {"\xe6\x41", 0, Utf8Status::CutOff, 0, 0},  // too short counts before the bytes
        {"\xe6\x41\x42", 0, Utf8Status::BadContinuation, 0, 0},
    };
    for (const Case& c : cases) {
        const Utf8Sequence s = ReadUtf8Sequence(c.text, c.at);
        EXPECT_EQ(s.status, c.status) << c.text;
        // Code point and length have a meaning only for Ok, so the zeros in the failing rows are
        // not compared.
        if (c.status == Utf8Status::Ok) {
            EXPECT_EQ(s.codePoint, c.codePoint) << c.text;
            EXPECT_EQ(s.length, c.length) << c.text;
        }
    }
}

}  // namespace
}  // namespace chess
