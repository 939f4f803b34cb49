/*
 * Loads one JSON table per locale and answers text lookups from the selected one. Load reads the
 * files in kLocales order, so a position there also indexes tables_. Get tries the selected table,
 * then English, then hands back the key itself, logging each gap once.
 */
#include "platform/l10n/string_tables.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/log.h"

namespace chess {

namespace {

// 4 << 20 is 4,194,304 bytes; a file of exactly that size still passes.
constexpr std::uintmax_t kMaxTableSize = 4 << 20;

// Reads one table file; on failure answers nullopt and sets `reason`.
std::optional<StringTables::Table> ReadTable(const std::filesystem::path& file,
                                             std::string_view code, std::string& reason) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        reason = "missing";
        return std::nullopt;
    }
    if (size > kMaxTableSize) {
        reason = "too large";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error yields a discarded value, tested next.
    const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) {
        reason = "not valid JSON";
        return std::nullopt;
    }
    // These checks come before the lookups below because operator[] on a const JSON object
    // requires the key to exist.
    if (!document.is_object() || !document.contains("locale") || !document.contains("strings")) {
        reason = "expected an object with \"locale\" and \"strings\"";
        return std::nullopt;
    }
    if (document["locale"] != code) {
        reason = "\"locale\" is not \"" + std::string(code) + "\"";
        return std::nullopt;
    }
    const nlohmann::json& strings = document["strings"];
    if (!strings.is_object()) {
        reason = "\"strings\" is not an object";
        return std::nullopt;
    }
    StringTables::Table table;
    // One bad entry rejects the whole table, so a table is either complete as written or not used.
    for (const auto& [key, value] : strings.items()) {
        if (key.empty()) {
            reason = "an empty key";
            return std::nullopt;
        }
        if (!value.is_string()) {
            reason = "the value of \"" + key + "\" is not a text";
            return std::nullopt;
        }
        table.emplace(key, value.get<std::string>());
    }
    return table;
}

}  // namespace

std::optional<StringTables> StringTables::Load(const std::filesystem::path& folder) {
    std::vector<Table> tables(kLocales.size());
    for (size_t i = 0; i < kLocales.size(); ++i) {
        const std::filesystem::path file = folder / (std::string(kLocales[i].code) + ".json");
        std::string reason;
        if (auto table = ReadTable(file, kLocales[i].code, reason)) {
            tables[i] = std::move(*table);
            continue;
        }
        // A locale that fails keeps its empty table, so its lookups fall through to English.
        // Without English there is no fallback, and loading fails.
        log::Debug("String table " + file.string() + ": " + reason);
        if (i == kEnglishPosition)
            return std::nullopt;
    }
    return StringTables(std::move(tables));
}

StringTables::StringTables(std::vector<Table> tables) : tables_(std::move(tables)) {
    // Gives each position that SelectLocale accepts a table, even if fewer were passed in.
    tables_.resize(kLocales.size());
}

bool StringTables::SelectLocale(size_t position) {
    if (position >= kLocales.size())
        return false;
    // The revision moves only on a real change; selecting the current locale again succeeds and
    // leaves it alone.
    if (position != selected_) {
        selected_ = position;
        ++revision_;
    }
    return true;
}

const std::string* StringTables::Find(size_t position, std::string_view key) const {
    if (position >= tables_.size())
        return nullptr;
    const auto found = tables_[position].find(std::string(key));
    return found == tables_[position].end() ? nullptr : &found->second;
}

const std::string& StringTables::Get(std::string_view key) const {
    if (const std::string* text = Find(selected_, key))
        return *text;
    const std::string code(kLocales[selected_].code);
    if (selected_ != kEnglishPosition) {
        // insert reports whether the entry is new, so "ja/title" is logged on the first miss only.
        if (reported_.insert(code + "/" + std::string(key)).second)
            log::Debug("Missing translation: " + std::string(key) + " (" + code + ")");
        if (const std::string* text = Find(kEnglishPosition, key))
            return *text;
    }
    // No locale code is "*", so this mark cannot collide with a per-locale one: a key missing in
    // Japanese and English is logged once for each reason.
    if (reported_.insert("*/" + std::string(key)).second)
        log::Debug("Missing string: " + std::string(key));
    // The result is a reference, so the echoed key needs storage that outlasts this call; repeated
    // misses reuse the same entry.
    return echoed_.try_emplace(std::string(key), key).first->second;
}

std::vector<std::string> StringTables::Keys(size_t position) const {
    std::vector<std::string> keys;
    if (position >= tables_.size())
        return keys;
    for (const auto& entry : tables_[position])
        keys.push_back(entry.first);
    // Sorting makes the result independent of the table's own iteration order.
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace chess
