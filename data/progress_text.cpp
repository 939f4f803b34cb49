/*
 * Writes the progress record as one nested JSON object and reads it back. Reading fills a fresh
 * record member by member, so whatever the text omits keeps the record's default, and the first
 * member of a wrong type gives up the whole result.
 */
#include "data/progress_text.h"

#include "data/json_members.h"

namespace chess {

using namespace json_members;

std::string WriteProgressText(const ProgressData& progress) {
    const Json text = {
        {"battlePassPoints", progress.battlePassPoints},
        {"extraRatingInfo",
         {{"ratingDeviation", progress.extraRatingInfo.ratingDeviation},
          {"volatility", progress.extraRatingInfo.volatility}}},
        {"multiplier",
         {{"rechargeDate", WriteIsoDateTime(progress.multiplier.rechargeDate)},
          {"multiplier", progress.multiplier.multiplier}}},
        {"isReviewRequired", progress.isReviewRequired},
    };
    return text.dump();
}

std::optional<ProgressData> ReadProgressText(std::string_view text) {
    const auto json = ParseObject(text);
    if (!json)
        return std::nullopt;
    ProgressData progress;
    // These stay null when the text lacks the nested object, which leaves that part of the record
    // at its defaults instead of failing the read.
    const Json* rating = nullptr;
    const Json* multiplier = nullptr;
    if (!ReadInt(*json, "battlePassPoints", progress.battlePassPoints) ||
        !FindObject(*json, "extraRatingInfo", rating) ||
        !FindObject(*json, "multiplier", multiplier) ||
        !ReadBool(*json, "isReviewRequired", progress.isReviewRequired))
        return std::nullopt;
    if (rating &&
        (!ReadDouble(*rating, "ratingDeviation", progress.extraRatingInfo.ratingDeviation) ||
         !ReadDouble(*rating, "volatility", progress.extraRatingInfo.volatility)))
        return std::nullopt;
    if (multiplier) {
        if (!ReadInt(*multiplier, "multiplier", progress.multiplier.multiplier))
            return std::nullopt;
        // An absent date is accepted and leaves the default; a present one must be a string that
        // parses, so null or a number is refused.
        const auto found = multiplier->find("rechargeDate");
        if (found != multiplier->end()) {
            if (!found->is_string())
                return std::nullopt;
            const auto parsed = ReadIsoDateTime(found->get<std::string>());
            if (!parsed)
                return std::nullopt;
            progress.multiplier.rechargeDate = *parsed;
        }
    }
    return progress;
}

}  // namespace chess
