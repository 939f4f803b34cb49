/*
 * Turns the MainData settings record into a JSON text and back. Writing lists the members in a
 * fixed order; reading starts from the text's own defaults, overwrites what the text holds, and
 * gives up on the whole record at the first unreadable member.
 */
#include "data/main_data_text.h"

#include "data/enums.h"
#include "data/json_members.h"

namespace chess {

using namespace json_members;

namespace {

// The settings text's own defaults (0, false, null) for the members a text leaves out; the
// record's initializers are the new player's settings and do not apply to a stored text.
MainData TextDefaults() {
    MainData data;
    data.tutorialStage = TutorialStage::Stage1x8;
    data.dustAmount = 0;
    data.soundVolume = 0.0f;
    data.isShowPossibleMoves = false;
    data.isFriendCanInviteToFight = false;
    data.isCurrentAccountLinked = false;
    data.isReviewRequireShowed = false;
    data.isNewerShowReviewAgain = false;
    return data;
}

bool ReadVolume(const Json& json, float& out) {
    // Starts from the current value, so a missing member keeps the default 0 and passes the range
    // check.
    double value = out;
    if (!ReadDouble(json, "soundVolume", value))
        return false;
    // Written as a negation so that NaN, which fails every comparison, is refused too. A volume of
    // 1.5 is an error and is not clamped to 1.
    if (!(value >= 0 && value <= 1))
        return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace

std::string WriteMainDataText(const MainData& mainData) {
    // ShortestDouble keeps a volume of 0.8f from appearing with float noise, and the stage goes
    // out as its number, which the reader expects.
    const Json text = {
        {"tutorialStage", ToNumber(mainData.tutorialStage)},
        {"dustAmount", mainData.dustAmount},
        {"isShowPossibleMoves", mainData.isShowPossibleMoves},
        {"isFriendCanInviteToFight", mainData.isFriendCanInviteToFight},
        {"isCurrentAccountLinked", mainData.isCurrentAccountLinked},
        {"soundVolume", ShortestDouble(mainData.soundVolume)},
        {"battlePassDateUpdate", TextOrNull(mainData.battlePassDateUpdate)},
        {"affiliateCode", TextOrNull(mainData.affiliateCode)},
        {"isReviewRequireShowed", mainData.isReviewRequireShowed},
        {"isNewerShowReviewAgain", mainData.isNewerShowReviewAgain},
    };
    return text.dump();
}

std::optional<MainData> ReadMainDataText(std::string_view text) {
    const auto json = ParseObject(text);
    if (!json)
        return std::nullopt;
    MainData data = TextDefaults();
    // Seeded with the default stage's number, so a text without the member ends up at Stage1x8.
    int stage = ToNumber(data.tutorialStage);
    // Members are read straight into data, so a failure partway leaves it half filled; it is then
    // discarded and never returned.
    if (!ReadInt(*json, "tutorialStage", stage) || !ReadInt(*json, "dustAmount", data.dustAmount) ||
        !ReadBool(*json, "isShowPossibleMoves", data.isShowPossibleMoves) ||
        !ReadBool(*json, "isFriendCanInviteToFight", data.isFriendCanInviteToFight) ||
        !ReadBool(*json, "isCurrentAccountLinked", data.isCurrentAccountLinked) ||
        !ReadVolume(*json, data.soundVolume) ||
        !ReadTextOrNull(*json, "battlePassDateUpdate", data.battlePassDateUpdate) ||
        !ReadTextOrNull(*json, "affiliateCode", data.affiliateCode) ||
        !ReadBool(*json, "isReviewRequireShowed", data.isReviewRequireShowed) ||
        !ReadBool(*json, "isNewerShowReviewAgain", data.isNewerShowReviewAgain))
        return std::nullopt;
    // A number can fit an int and still name no stage, so the whole text is refused in that case.
    const auto tutorialStage = FromNumber<TutorialStage>(stage);
    if (!tutorialStage)
        return std::nullopt;
    data.tutorialStage = *tutorialStage;
    return data;
}

}  // namespace chess
