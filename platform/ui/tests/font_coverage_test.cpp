// Every character of every string table has a glyph in the font its run is given, so no text
// of the 13 languages is drawn as empty boxes.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/l10n/locales.h"
#include "platform/l10n/string_tables.h"
#include "platform/ui/sdl/font_set.h"
#include "platform/ui/text_format.h"
#include "platform/ui/text_runs.h"

namespace chess::ui {
namespace {

// The characters of a text that the fonts it is drawn with lack, as "U+XXXX".
std::vector<std::string> Missing(FontSet& fonts, const std::string& text) {
    std::vector<std::string> missing;
    for (const FontSet::Piece& piece : fonts.Pieces(SplitRuns(text), 20, false)) {
        for (char32_t c : DecodeUtf8(piece.text)) {
            if (FontSet::DrawsNothing(c) ||
                (piece.font != nullptr && TTF_GlyphIsProvided32(piece.font, c) != 0))
                continue;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            missing.push_back(code);
        }
    }
    return missing;
}

TEST(FontCoverageTest, EveryStringOfTheThirteenLanguagesHasItsGlyphs) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        FontSet fonts;
        const auto strings =
            StringTables::Load(std::filesystem::path(CHESS_SOURCE_DIR) / "assets/strings");
        ASSERT_TRUE(strings);
        size_t checked = 0;
        for (size_t position = 0; position < strings->LocaleCount(); ++position) {
            const LocaleInfo& locale = strings->Locale(position);
            EXPECT_TRUE(Missing(fonts, std::string(locale.nativeName)).empty()) << locale.code;
            for (const std::string& key : strings->Keys(position)) {
                const std::string* text = strings->Find(position, key);
                ASSERT_NE(text, nullptr);
                const auto missing = Missing(fonts, *text);
                EXPECT_TRUE(missing.empty())
                    << locale.code << " " << key << ": " << missing.front();
                ++checked;
            }
        }
        EXPECT_GT(checked, 13u * 30u);
        // The text field's password bullets and caret.
        EXPECT_TRUE(Missing(fonts, "\u2022|").empty());
    }
    TTF_Quit();
}

TEST(FontCoverageTest, ACharacterNoFontHasIsReportedOnceAndDrawnWithTheRunsFont) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        FontSet fonts;
        const std::string text = "a\U0010FFFDb";
        for (int i = 0; i < 2; ++i) {
            const auto pieces = fonts.Pieces(SplitRuns(text), 20, false);
            ASSERT_EQ(pieces.size(), 1u);
            EXPECT_NE(pieces[0].font, nullptr);
        }
        EXPECT_EQ(fonts.MissingGlyphs(), std::set<char32_t>{0x10FFFD});
        fonts.Pieces(SplitRuns("日本語 العربية हिन्दी Latin"), 20, false);
        EXPECT_EQ(fonts.MissingGlyphs().size(), 1u);
    }
    TTF_Quit();
}

}  // namespace
}  // namespace chess::ui
