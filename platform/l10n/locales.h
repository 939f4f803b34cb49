#pragma once
// The 13 locales of the string tables, in their fixed order: a language is chosen by its
// position in this list, and the preference "language" stores its code.
//
// Usage:
//   if (auto position = LocalePosition("ja")) strings.SelectLocale(*position);  // position 8

#include <array>
#include <optional>
#include <string_view>

namespace chess {

struct LocaleInfo {
    std::string_view code;  // "ar", "zh-CN", "en", ...: the table's file name and the preference
    std::string_view nativeName;  // the language's own name, for the language controls
    bool rightToLeft;             // text runs from right to left (Arabic)
};

inline constexpr std::array<LocaleInfo, 13> kLocales{{
    {"ar", "العربية", true},
    {"zh-CN", "简体中文", false},
    {"en", "English", false},
    {"fr", "Français", false},
    {"de", "Deutsch", false},
    {"hi", "हिन्दी", false},
    {"id", "Bahasa Indonesia", false},
    {"it", "Italiano", false},
    {"ja", "日本語", false},
    {"ko", "한국어", false},
    {"pt", "Português", false},
    {"ru", "Русский", false},
    {"es", "Español", false},
}};

// The position of English, the language every missing entry falls back to.
inline constexpr size_t kEnglishPosition = 2;

// The position of a locale code, or nullopt for a code not in the list ("default", "xx").
std::optional<size_t> LocalePosition(std::string_view code);

}  // namespace chess
