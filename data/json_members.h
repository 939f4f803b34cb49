#pragma once
// The shared readers and writers of the cloud-save texts' members. Every reader leaves `out` as
// it was when the member is missing (the text record's default) and answers false when the
// member is there with the wrong type or out of range, so a text reads whole or not at all.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "data/enums.h"
#include "data/ordered_map.h"

namespace chess::json_members {

// Keeps the members in the order they were added: the texts' member order is fixed.
using Json = nlohmann::ordered_json;

// A float as the double of its shortest decimal, so 0.8f is written 0.8 and not
// 0.800000011920929.
double ShortestDouble(float value);

// An unset (empty) text is written as null.
Json TextOrNull(const std::string& text);

// The text parsed as a JSON object; nullopt for anything else.
std::optional<Json> ParseObject(std::string_view text);

bool ReadBool(const Json& object, const char* name, bool& out);
bool ReadInt(const Json& object, const char* name, int& out);
bool ReadDouble(const Json& object, const char* name, double& out);
// null and a missing member both leave the text unset.
bool ReadTextOrNull(const Json& object, const char* name, std::string& out);

// A member that must be an object when it is there; nullptr when missing, and false when it
// is something else.
bool FindObject(const Json& object, const char* name, const Json*& out);

// A map key: an enumeration's name, or its number written as a decimal.
template <typename E>
std::optional<E> EnumKey(std::string_view key) {
    if (auto byName = FromName<E>(key))
        return byName;
    if (key.empty() || key.size() > 11)
        return std::nullopt;
    int64_t number = 0;
    size_t at = key[0] == '-' ? 1 : 0;
    if (at == key.size())
        return std::nullopt;
    for (; at < key.size(); ++at) {
        if (key[at] < '0' || key[at] > '9')
            return std::nullopt;
        number = number * 10 + (key[at] - '0');
    }
    return FromNumber<E>(key[0] == '-' ? -number : number);
}

// A map keyed by an enumeration, written in its iteration order with the keys' names.
template <typename K, typename V, typename WriteValue>
Json WriteEnumKeyedMap(const OrderedMap<K, V>& map, WriteValue writeValue) {
    Json object = Json::object();
    for (const auto& [key, value] : map)
        object[std::string(ToName(key))] = writeValue(value);
    return object;
}

// The member `name` as a map keyed by an enumeration, in the text's order; a missing member
// leaves `out` empty. readValue(json, V&) answers whether one value could be read. A key that
// names nothing, or names an entry twice, makes the map unreadable.
template <typename K, typename V, typename ReadValue>
bool ReadEnumKeyedMap(const Json& object, const char* name, OrderedMap<K, V>& out,
                      ReadValue readValue) {
    out.clear();
    const Json* map = nullptr;
    if (!FindObject(object, name, map))
        return false;
    if (map == nullptr)
        return true;
    for (const auto& [keyText, valueJson] : map->items()) {
        const auto key = EnumKey<K>(keyText);
        V value{};
        if (!key || !readValue(valueJson, value) || !out.insert(*key, value))
            return false;
    }
    return true;
}

}  // namespace chess::json_members
