#include "data/main_data_text.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "data/enums.h"

namespace chess {

namespace {

using Json = nlohmann::ordered_json;

// The float's shortest decimal as a double, so the writer prints 0.8 and not 0.800000011920929.
double ShortestDouble(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

Json TextOrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

// Each reader leaves `out` as it was when the member is missing and answers false when the
// member is there with the wrong type or out of range.
bool ReadBool(const Json& json, const char* name, bool& out) {
    const auto found = json.find(name);
    if (found == json.end())
        return true;
    if (!found->is_boolean())
        return false;
    out = found->get<bool>();
    return true;
}

bool ReadInt(const Json& json, const char* name, int64_t low, int64_t high, int64_t& out) {
    const auto found = json.find(name);
    if (found == json.end())
        return true;
    if (!found->is_number_integer())
        return false;
    const int64_t value = found->get<int64_t>();
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

bool ReadTextOrNull(const Json& json, const char* name, std::string& out) {
    const auto found = json.find(name);
    if (found == json.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

bool ReadVolume(const Json& json, float& out) {
    const auto found = json.find("soundVolume");
    if (found == json.end())
        return true;
    if (!found->is_number())
        return false;
    const double value = found->get<double>();
    if (!(value >= 0 && value <= 1))
        return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace

std::string WriteMainDataText(const MainData& mainData) {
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
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    MainData data;
    int64_t stage = ToNumber(data.tutorialStage);
    int64_t dust = data.dustAmount;
    if (!ReadInt(json, "tutorialStage", INT32_MIN, INT32_MAX, stage) ||
        !ReadInt(json, "dustAmount", INT32_MIN, INT32_MAX, dust) ||
        !ReadBool(json, "isShowPossibleMoves", data.isShowPossibleMoves) ||
        !ReadBool(json, "isFriendCanInviteToFight", data.isFriendCanInviteToFight) ||
        !ReadBool(json, "isCurrentAccountLinked", data.isCurrentAccountLinked) ||
        !ReadVolume(json, data.soundVolume) ||
        !ReadTextOrNull(json, "battlePassDateUpdate", data.battlePassDateUpdate) ||
        !ReadTextOrNull(json, "affiliateCode", data.affiliateCode) ||
        !ReadBool(json, "isReviewRequireShowed", data.isReviewRequireShowed) ||
        !ReadBool(json, "isNewerShowReviewAgain", data.isNewerShowReviewAgain))
        return std::nullopt;
    const auto tutorialStage = FromNumber<TutorialStage>(stage);
    if (!tutorialStage)
        return std::nullopt;
    data.tutorialStage = *tutorialStage;
    data.dustAmount = static_cast<int>(dust);
    return data;
}

}  // namespace chess
