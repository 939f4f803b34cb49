/*
 * Helpers that read and write single members of a JSON object for the save texts. Readers look the
 * member up, accept its absence, and assign only after the type has been checked, so a caller can
 * chain them and stop at the first false.
 */
#include "data/json_members.h"

#include <charconv>
#include <cstdlib>

namespace chess::json_members {

double ShortestDouble(float value) {
    char text[32];
    // to_chars writes no terminating zero, so one byte is held back for the one strtod needs.
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

Json TextOrNull(const std::string& text) {
    return text.empty() ? Json(nullptr) : Json(text);
}

std::optional<Json> ParseObject(std::string_view text) {
    // With exceptions turned off, malformed text comes back as a discarded value.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

bool ReadBool(const Json& object, const char* name, bool& out) {
    const auto found = object.find(name);
    if (found == object.end())
        return true;
    if (!found->is_boolean())
        return false;
    out = found->get<bool>();
    return true;
}

bool ReadInt(const Json& object, const char* name, int& out) {
    const auto found = object.find(name);
    if (found == object.end())
        return true;
    if (!found->is_number_integer())
        return false;
    const int64_t value = found->get<int64_t>();
    // Checked in 64 bits before narrowing: 2147483648 is refused, not wrapped.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadDouble(const Json& object, const char* name, double& out) {
    const auto found = object.find(name);
    if (found == object.end())
        return true;
    // Whole numbers pass too, so 1 reads as 1.0.
    if (!found->is_number())
        return false;
    out = found->get<double>();
    return true;
}

bool ReadTextOrNull(const Json& object, const char* name, std::string& out) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

bool FindObject(const Json& object, const char* name, const Json*& out) {
    out = nullptr;
    const auto found = object.find(name);
    if (found == object.end())
        return true;
    if (!found->is_object())
        return false;
    // Points into object, so it is valid only while object lives unchanged.
    out = &*found;
    return true;
}

}  // namespace chess::json_members
