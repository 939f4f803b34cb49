#pragma once
// The localized string tables: one JSON file per locale in the strings folder
// (assets/strings/<code>.json), each { "locale": "<code>", "strings": { "<key>": "<text>" } }.
// A label points at a key; the text comes from the selected locale, and a key that locale
// lacks falls back to English, logged once per key and locale as
// "Missing translation: <key> (<code>)". A key English lacks too answers the key itself,
// logged once as "Missing string: <key>". Used on the main thread only.
//
// Usage:
//   auto strings = StringTables::Load(assetsDirectory / "strings");
//   if (!strings) { /* the English table is missing or malformed; the reason was logged */ }
//   strings->SelectLocale(*LocalePosition("ja"));
//   label.text = strings->Get("Piece_Dragon");
//   if (strings->Revision() != cachedRevision) { /* the locale changed: refresh texts */ }

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/l10n/locales.h"

namespace chess {

class StringTables {
  public:
    using Table = std::unordered_map<std::string, std::string>;

    // Reads the 13 tables. A missing or malformed table is logged with its file and reason
    // ("String table <file>: <reason>") and left empty, so its texts fall back to English;
    // only an unusable English table fails the load. English is selected at first.
    static std::optional<StringTables> Load(const std::filesystem::path& folder);

    // Tables given directly (tests, tools); a locale without an entry is empty.
    explicit StringTables(std::vector<Table> tables);

    size_t LocaleCount() const { return kLocales.size(); }
    const LocaleInfo& Locale(size_t position) const { return kLocales.at(position); }

    // Selects the locale at a position of kLocales; false (nothing changes) when out of range.
    bool SelectLocale(size_t position);
    size_t SelectedPosition() const { return selected_; }
    const LocaleInfo& SelectedLocale() const { return kLocales[selected_]; }

    // The text of a key in the selected locale, with the fallbacks above.
    const std::string& Get(std::string_view key) const;
    // The text of a key in one locale, no fallback; nullptr when that table lacks it.
    const std::string* Find(size_t position, std::string_view key) const;
    // Every key of one locale's table, sorted.
    std::vector<std::string> Keys(size_t position) const;

    // Grows by one at every change of the selected locale.
    uint64_t Revision() const { return revision_; }

  private:
    std::vector<Table> tables_;
    size_t selected_ = kEnglishPosition;
    uint64_t revision_ = 0;
    mutable std::unordered_set<std::string> reported_;             // "<code>/<key>" already logged
    mutable std::unordered_map<std::string, std::string> echoed_;  // keys answered as themselves
};

}  // namespace chess
