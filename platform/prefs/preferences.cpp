/*
 * Loads a JSON object into a map once, at construction, and answers reads from that map. Setters
 * and DeleteKey change the map first and then call Write, which saves the whole map through
 * WriteFileAtomically, so one changed key rewrites the file. Changes another process makes to the
 * file after loading are not seen, and the next Write replaces them.
 */
#include "platform/prefs/preferences.h"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/log.h"
#include "platform/prefs/atomic_file.h"

namespace chess {

namespace {

// 1 << 20 is 1,048,576 bytes; a larger file is rejected before its content is read.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;  // preferences are a few short values

}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code error;
    if (!std::filesystem::exists(file_, error))
        return;
    const auto size = std::filesystem::file_size(file_, error);
    std::ifstream in(file_, std::ios::binary);
    bool ok = !error && size <= kMaxFileSize && in.good();
    nlohmann::json document;
    if (ok) {
        std::stringstream text;
        text << in.rdbuf();
        // With exceptions off, broken text gives a discarded value, which is not an object, so it
        // fails the same check as an array would.
        document = nlohmann::json::parse(text.str(), nullptr, false);
        ok = document.is_object();
    }
    if (ok) {
        for (const auto& [key, value] : document.items()) {
            // A whole number beyond int, such as 99999999999, fits none of the branches and so
            // marks the file bad, as do booleans, null, arrays and nested objects.
            if (value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
                value <= std::numeric_limits<int>::max())
                values_.emplace(key, value.get<int>());
            else if (value.is_number_float())
                values_.emplace(key, value.get<float>());
            else if (value.is_string())
                values_.emplace(key, value.get<std::string>());
            else
                ok = false;
        }
    }
    // One bad entry drops the good ones too: the store is either complete or empty.
    if (!ok) {
        values_.clear();
        log::Debug("Preferences file unreadable: " + file_.string());
    }
}

bool Preferences::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return defaultValue;
    // get_if gives null when the key holds another type, so no conversion takes place.
    const int* value = std::get_if<int>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return defaultValue;
    const float* value = std::get_if<float>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::string(defaultValue);
    const std::string* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool Preferences::SetInt(std::string_view key, int value) {
    values_.insert_or_assign(std::string(key), value);
    return Write();
}

bool Preferences::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), value);
    return Write();
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
    return Write();
}

bool Preferences::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    // An absent key counts as deleted, without touching the disk.
    if (found == values_.end())
        return true;
    values_.erase(found);
    return Write();
}

bool Preferences::Write() const {
    // Starting from an object makes an empty store save as {}; a default json value would save as
    // null, which the constructor rejects.
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values_)
        std::visit([&](const auto& v) { document[key] = v; }, value);
    // A text typed by the player may hold broken UTF-8; it is stored with replacement marks
    // rather than lost with the whole file.
    return WriteFileAtomically(
        file_, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace chess
