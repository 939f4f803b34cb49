/*
 * Pins the JSON form of MainData from both sides: the exact text that WriteMainDataText gives, and
 * what ReadMainDataText accepts, fills in or refuses. Reading gives an optional, empty on refusal.
 * Two sets of defaults are in play and must stay apart: a fresh MainData holds a new player's
 * settings, while members that a text leaves out read as the plain zero values built by
 * TextDefaults.
 */
#include "data/main_data_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chess {
namespace {

// Compared as a whole string, so the order of the members and the spelling 1.0 instead of 1 are
// part of the format.
constexpr const char* kNewPlayerText =
    R"({"tutorialStage":0,"dustAmount":0,"isShowPossibleMoves":true,)"
    R"("isFriendCanInviteToFight":true,"isCurrentAccountLinked":false,"soundVolume":1.0,)"
    R"("battlePassDateUpdate":null,"affiliateCode":null,"isReviewRequireShowed":false,)"
    R"("isNewerShowReviewAgain":false})";

// 0, false and null for every member: what a text that names none of them reads as.
MainData TextDefaults() {
    // Just the members whose fresh value is not 0, false or null are reset: kNewPlayerText shows
    // the volume at 1.0 and two flags at true.
    MainData data;
    data.soundVolume = 0.0f;
    data.isShowPossibleMoves = false;
    data.isFriendCanInviteToFight = false;
    return data;
}

TEST(MainDataTextTest, WritesTheMembersInTheTextsOrderWithNullForUnsetTexts) {
    EXPECT_EQ(WriteMainDataText(MainData{}), kNewPlayerText);

    // Every member differs here from its value in kNewPlayerText, so one that is skipped or
    // written as a constant shows up. The float 0.8f has to come out as 0.8, not as the longer
    // digits it has once widened to a double.
    MainData data;
    data.tutorialStage = TutorialStage::Stage4x8_1;
    data.dustAmount = 250;
    data.battlePassDateUpdate = "2024-03-05T00:00:00";
    data.soundVolume = 0.8f;
    data.isShowPossibleMoves = false;
    data.isFriendCanInviteToFight = false;
    data.isCurrentAccountLinked = true;
    data.affiliateCode = "FRIENDS";
    data.isReviewRequireShowed = true;
    data.isNewerShowReviewAgain = true;
    EXPECT_EQ(WriteMainDataText(data),
              R"({"tutorialStage":1,"dustAmount":250,"isShowPossibleMoves":false,)"
              R"("isFriendCanInviteToFight":false,"isCurrentAccountLinked":true,)"
              R"("soundVolume":0.8,"battlePassDateUpdate":"2024-03-05T00:00:00",)"
              R"("affiliateCode":"FRIENDS","isReviewRequireShowed":true,)"
              R"("isNewerShowReviewAgain":true})");
}

TEST(MainDataTextTest, EveryRecordReadsBackAsItself) {
    // The first record stays untouched, so a new player's settings make the round trip too.
    std::vector<MainData> records(4);
    records[1].tutorialStage = TutorialStage::TutorialPassed;
    records[1].soundVolume = 0.0f;
    // A negative amount is legal in the text, unlike a negative tutorialStage.
    records[1].dustAmount = -1;
    records[2].soundVolume = 0.1f;
    // Quotes and a backslash have to be escaped on writing and restored on reading.
    records[2].affiliateCode = "\"quoted\" \\ text";
    records[2].battlePassDateUpdate = "05.03.2024";
    records[3].tutorialStage = TutorialStage::Stage8x8;
    // The float nearest to one third: the text needs enough digits to give this same float back,
    // which a rounded 0.3333 would not.
    records[3].soundVolume = 0.333333343f;
    records[3].isShowPossibleMoves = false;
    records[3].isNewerShowReviewAgain = true;
    for (const MainData& record : records) {
        const std::string text = WriteMainDataText(record);
        const auto read = ReadMainDataText(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, record) << text;
    }
}

TEST(MainDataTextTest, UnknownMembersAreIgnoredAndMissingOnesKeepTheDefaults) {
    // The unknown member holds an object with an array inside, so the reader has to pass over a
    // whole nested value. The volume is a bare 1, which is accepted for a float.
    const auto read = ReadMainDataText(
        R"({"tutorialStage":3,"futureSetting":{"a":[1,2]},"dustAmount":7,"soundVolume":1})");
    ASSERT_TRUE(read);
    MainData expected = TextDefaults();
    expected.tutorialStage = TutorialStage::Stage8x8;
    expected.dustAmount = 7;
    expected.soundVolume = 1.0f;
    EXPECT_EQ(*read, expected);
    // A text without affiliateCode, or with null, reads as no code.
    EXPECT_EQ(ReadMainDataText(R"({"affiliateCode":null})")->affiliateCode, "");
    // A missing member reads as the text's default, not as the new player's setting.
    EXPECT_EQ(ReadMainDataText("{}"), TextDefaults());
    // These three are checked by name because here the two sets of defaults part: a new player has
    // 1.0, true and true.
    EXPECT_EQ(ReadMainDataText("{}")->soundVolume, 0.0f);
    EXPECT_FALSE(ReadMainDataText("{}")->isShowPossibleMoves);
    EXPECT_FALSE(ReadMainDataText("{}")->isFriendCanInviteToFight);
}

TEST(MainDataTextTest, TextsThatCannotBeReadAreRefused) {
    // The first three are no JSON object. The others have one bad member each, either of the wrong
    // type or out of range: a stage must be the whole number of a known stage, so its name, 24, -1
    // and 1.5 all fail. 4294967296 is 2^32, which would wrap to 0 in 32 bits, and a volume outside
    // 0 to 1 is refused instead of clamped.
    for (const char* text : {
             "",
             "[]",
             "not json",
             R"({"tutorialStage":"Stage1x8"})",
             R"({"tutorialStage":24})",
             R"({"tutorialStage":-1})",
             R"({"tutorialStage":1.5})",
             R"({"dustAmount":4294967296})",
             R"({"isShowPossibleMoves":1})",
             R"({"soundVolume":"loud"})",
             R"({"soundVolume":1.5})",
             R"({"soundVolume":-0.1})",
             R"({"affiliateCode":12})",
             R"({"battlePassDateUpdate":false})",
         })
        EXPECT_FALSE(ReadMainDataText(text)) << text;
}

}  // namespace
}  // namespace chess
