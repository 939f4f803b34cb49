/*
 * Checks how a line of text is prepared for drawing: split into runs of one script and direction,
 * put in display order, and broken to a width. SplitRuns gives the runs from left to right as they
 * appear on screen, while the characters inside a run keep their reading order. The later cases
 * cover the line breaker, the filling of placeholders and the UTF-8 helpers, including malformed
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text_format.h"
#include "platform/ui/text_runs.h"

namespace chess::ui {
namespace {

// Reduces a line to its texts in display order, so one comparison checks both the splitting and
// the ordering.
std::vector<std::string> Texts(const ShapedLine& line) {
    std::vector<std::string> out;
    for (const TextRun& r : line.runs)
        out.push_back(r.text);
    return out;
}

TEST(TextRunsTest, OneScriptIsOneRun) {
    // Digits, brackets and spaces have no script of their own: the rating in the first case stays
    // in the Latin run.
    struct Case {
        std::string text;
        Script script;
        bool rtl;
    };
    const Case cases[] = {
        {"Dragon (1500)", Script::Latin, false}, {"Дракон", Script::Latin, false},
        {"التنين", Script::Arabic, true},        {"ड्रैगन", Script::Devanagari, false},
        {"ドラゴン", Script::Cjk, false},        {"용", Script::Cjk, false},
    };
    for (const Case& c : cases) {
        const ShapedLine line = SplitRuns(c.text);
        ASSERT_EQ(line.runs.size(), 1u) << c.text;
        EXPECT_EQ(line.runs[0].text, c.text);
        EXPECT_EQ(line.runs[0].script, c.script) << c.text;
        EXPECT_EQ(line.rightToLeft, c.rtl) << c.text;
    }
    // Kana mark a text as Japanese and Hangul as Korean; Han characters alone count as Chinese.
    EXPECT_EQ(SplitRuns("ドラゴン").cjk, CjkFlavour::Japanese);
    EXPECT_EQ(SplitRuns("용").cjk, CjkFlavour::Korean);
    EXPECT_EQ(SplitRuns("龙").cjk, CjkFlavour::Chinese);
    // The flavour passed in has no effect on a run that is not CJK.
    EXPECT_STREQ(ScriptTag(SplitRuns("ड्रैगन").runs[0], CjkFlavour::Chinese), "Deva");
}

TEST(TextRunsTest, MixedScriptsSplitAndArabicLinesRunFromTheRight) {
    // The first letter sets the direction of the line: N makes it left to right, although most of
    // the letters are Arabic.
    const ShapedLine latin = SplitRuns("N: التنين 12");
    EXPECT_FALSE(latin.rightToLeft);
    // A number after an Arabic word belongs to it: both read from the right.
    EXPECT_EQ(Texts(latin), (std::vector<std::string>{"N: ", "12", "التنين "}));
    // In an Arabic line the runs are shown right to left, the number keeping its own order.
    const ShapedLine arabic = SplitRuns("التنين 1500");
    EXPECT_TRUE(arabic.rightToLeft);
    EXPECT_EQ(Texts(arabic), (std::vector<std::string>{"1500", "التنين "}));
    // Digits read left to right even inside an Arabic line, which is why the number is a run of
    // its own.
    EXPECT_FALSE(arabic.runs[0].rightToLeft);
    EXPECT_TRUE(arabic.runs[1].rightToLeft);
    EXPECT_EQ(Texts(SplitRuns("Piece: 龙")), (std::vector<std::string>{"Piece: ", "龙"}));
}

TEST(TextRunsTest, SpacesAndBracketsGoWhereTheBidirectionalAlgorithmPutsThem) {
    struct Case {
        std::string line;
        bool rightToLeft;
        std::vector<std::string> runs;  // display order, left to right
    };
    // In the second case the closing bracket comes last in reading order and so stands leftmost,
    // while the opening one stays with the name. An empty line gives no runs.
    const Case cases[] = {
        // The space after the Arabic word stays between it and the Devanagari one.
        {"Hello عالم नमस्ते", false, {"Hello ", "عالم", " नमस्ते"}},
        // A rating in brackets after an Arabic name: the closing bracket stands at the left.
        {"الملك (1500)", true, {")", "1500", "الملك ("}},
        {"(التنين)", true, {"(التنين)"}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        const ShapedLine line = SplitRuns(c.line);
        EXPECT_EQ(line.rightToLeft, c.rightToLeft) << c.line;
        EXPECT_EQ(Texts(line), c.runs) << c.line;
    }
    const ShapedLine mixed = SplitRuns("Hello عالم नमस्ते");
    // Stops here on a wrong count, since the checks below index into the runs.
    ASSERT_EQ(mixed.runs.size(), 3u);
    EXPECT_EQ(mixed.runs[1].script, Script::Arabic);
    EXPECT_TRUE(mixed.runs[1].rightToLeft);
    EXPECT_EQ(mixed.runs[2].script, Script::Devanagari);
}

TEST(TextRunsTest, LinesBreakAtSpacesAndBetweenCjkCharacters) {
    // One unit a character, so the limits below can be counted by hand.
    const auto width = [](std::string_view s) { return static_cast<float>(Utf8Length(s)); };
    // "the quick" is 9 wide and fits in 10; adding " brown" would make 15. The space at the break
    // is dropped.
    EXPECT_EQ(BreakLines("the quick brown fox", 10, width),
              (std::vector<std::string>{"the quick", "brown fox"}));
    // A word wider than the limit is kept whole and overflows; it is not cut.
    EXPECT_EQ(BreakLines("unbreakablewords here", 5, width),
              (std::vector<std::string>{"unbreakablewords", "here"}));
    EXPECT_EQ(BreakLines("一二三四五", 2, width), (std::vector<std::string>{"一二", "三四", "五"}));
    // A newline breaks the line even where the rest would fit.
    EXPECT_EQ(BreakLines("a\nb c", 10, width), (std::vector<std::string>{"a", "b c"}));
}

TEST(TextFormatTest, ArgumentsAndUtf8Editing) {
    EXPECT_EQ(FillArguments("Stage {0} of {1}", {"2", "4"}), "Stage 2 of 4");
    // A placeholder with no matching argument stays in the text as it is.
    EXPECT_EQ(FillArguments("{0}{2}", {"a"}), "a{2}");
    std::string s = "añ日";
    // Three characters in 1 + 2 + 3 = 6 bytes; the helpers below count and remove whole
    // characters, never single bytes.
    EXPECT_EQ(Utf8Length(s), 3u);
    Utf8PopBack(s);
    EXPECT_EQ(s, "añ");
    EXPECT_EQ(Utf8Prefix("añ日", 2), "añ");
    EXPECT_EQ(DecodeUtf8("a\xff"), (std::vector<char32_t>{'a', 0xFFFD}));
    // A three-byte sequence cut off after two bytes gives one replacement character, not one for
    // each byte.
    EXPECT_EQ(DecodeUtf8("\xe6\x97"), (std::vector<char32_t>{0xFFFD}));
    EXPECT_EQ(EncodeUtf8(0x65E5), "日");
}

}  // namespace
}  // namespace chess::ui
