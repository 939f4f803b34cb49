/*
 * Turns piece counts by kind into a JSON text with one member and back, leaving the map itself to
 * the shared enum-key helpers and deciding here only which counts are acceptable.
 */
#include "data/pieces_amount_text.h"

#include "data/json_members.h"

namespace chess {

using namespace json_members;

namespace {

constexpr const char* kMember = "PieceTypeAmount";

bool ReadCount(const Json& json, int& out) {
    if (!json.is_number_integer())
        return false;
    // The range is checked in 64 bits before narrowing, so 2147483648 is refused instead of
    // wrapping to a negative count.
    const int64_t value = json.get<int64_t>();
    if (value < 0 || value > INT32_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

std::string WritePiecesAmountText(const PiecesAmount& pieces) {
    Json text = Json::object();
    text[kMember] = WriteEnumKeyedMap(pieces.pieceTypeAmount, [](int count) { return count; });
    return text.dump();
}

std::optional<PiecesAmount> ReadPiecesAmountText(std::string_view text) {
    const auto json = ParseObject(text);
    PiecesAmount pieces;
    if (!json || !ReadEnumKeyedMap(*json, kMember, pieces.pieceTypeAmount, ReadCount))
        return std::nullopt;
    return pieces;
}

}  // namespace chess
