/*
 * Turns the record of received rewards into JSON text and back, with steps as names and piece
 * kinds as numbers. Reading fills a local record and hands it out only when the whole text was
 * valid.
 */
#include "data/battle_pass_text.h"

#include "data/json_members.h"

namespace chess {

using namespace json_members;

namespace {

constexpr const char* kMember = "battlePassGainsIsGotten";

// Fails on 12.0 and on 99, which names no kind; 0 passes as Neither.
bool ReadKind(const Json& json, PieceType& out) {
    if (!json.is_number_integer())
        return false;
    const auto kind = FromNumber<PieceType>(json.get<int64_t>());
    if (!kind)
        return false;
    out = *kind;
    return true;
}

}  // namespace

std::string WriteBattlePassText(const BattlePassGainsIsGotten& gains) {
    Json text = Json::object();
    text[kMember] = WriteEnumKeyedMap(gains.battlePassGainsIsGotten,
                                      [](PieceType kind) { return ToNumber(kind); });
    return text.dump();
}

std::optional<BattlePassGainsIsGotten> ReadBattlePassText(std::string_view text) {
    const auto json = ParseObject(text);
    BattlePassGainsIsGotten gains;
    if (!json || !ReadEnumKeyedMap(*json, kMember, gains.battlePassGainsIsGotten, ReadKind))
        return std::nullopt;
    return gains;
}

}  // namespace chess
