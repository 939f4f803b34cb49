// The string tables the game ships: every locale loads cleanly and has every key English has,
// each with a text of its own script.
#include <gtest/gtest.h>

#include "platform/l10n/string_tables.h"
#include "platform/log/log.h"

namespace chess {
namespace {

// The English table must hold "Piece_" plus each of these names, so "Pawn" stands for the key
// "Piece_Pawn"; comparing the key lists then demands the same of the other locales.
const char* kPieceKinds[] = {
    "Pawn",      "Knight",    "Bishop",       "Rook",     "Queen",    "King",    "Briber",
    "Miner",     "MadKnight", "Princess",     "Spy",      "Assassin", "Bomber",  "Prince",
    "ExtraKing", "Diplomat",  "Paratroopers", "General",  "Sergeant", "Officer", "Bow",
    "Crossbow",  "Cannon",    "Missionary",   "Courtier", "Jester",   "Spartan", "Bull",
    "Camel",     "Warship",   "MerchantShip", "Pegasus",  "Griffin",  "Phoenix", "Dragon"};

// Loads under a capture so that a logged line fails the test even when the load succeeds: a broken
// table other than English is only logged and left empty. If nothing loads, the failure is
// recorded and empty tables are returned, because a fatal ASSERT cannot be used in a function that
// returns a value.
StringTables LoadShipped() {
    log::LogCapture capture;
    auto strings = StringTables::Load(std::filesystem::path(CHESS_SOURCE_DIR) / "assets/strings");
    // front() is evaluated only when the expectation fails, and then there is at least one line.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front();
    if (!strings)
        ADD_FAILURE() << "the shipped tables do not load";
    return strings ? std::move(*strings) : StringTables({});
}

// Whether a text holds a code point of the given range (UTF-8 decoded).
bool HasCodePointIn(const std::string& text, char32_t low, char32_t high) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the lead byte; each further byte adds six. For D0 B6 the
        // length is 2, D0 & 1F gives 10, and (10 << 6) | 36 gives 0x436, a Cyrillic letter.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (c >= low && c <= high)
            return true;
        i += length;
    }
    return false;
}

TEST(ShippedStringsTest, EveryLocaleHasEveryKey) {
    const StringTables strings = LoadShipped();
    const std::vector<std::string> english = strings.Keys(kEnglishPosition);
    for (const char* kind : kPieceKinds)
        EXPECT_NE(strings.Find(kEnglishPosition, std::string("Piece_") + kind), nullptr) << kind;
    EXPECT_NE(strings.Find(kEnglishPosition, "LanguageName"), nullptr);
    for (size_t position = 0; position < strings.LocaleCount(); ++position) {
        SCOPED_TRACE(strings.Locale(position).code);
        // Keys are sorted, so this equality also catches a key that English lacks.
        EXPECT_EQ(strings.Keys(position), english);
        for (const std::string& key : english) {
            const std::string* text = strings.Find(position, key);
            ASSERT_NE(text, nullptr) << key;
            EXPECT_FALSE(text->empty()) << key;
        }
        EXPECT_EQ(*strings.Find(position, "LanguageName"), strings.Locale(position).nativeName);
    }
}

TEST(ShippedStringsTest, TextsAreWrittenInEachLanguagesScript) {
    const StringTables strings = LoadShipped();
    struct Script {
        const char* code;
        char32_t low, high;
    };
    const Script scripts[] = {{"ar", 0x0600, 0x06FF}, {"zh-CN", 0x4E00, 0x9FFF},
                              {"hi", 0x0900, 0x097F}, {"ja", 0x3040, 0x9FFF},
                              {"ko", 0xAC00, 0xD7A3}, {"ru", 0x0400, 0x04FF}};
    // One code point in the range is enough, so a text may mix in digits, punctuation or Latin
    // names. Locales not listed here are not checked.
    for (const Script& script : scripts) {
        const size_t position = *LocalePosition(script.code);
        for (const std::string& key : strings.Keys(position))
            EXPECT_TRUE(HasCodePointIn(*strings.Find(position, key), script.low, script.high))
                << script.code << " " << key;
    }
}

}  // namespace
}  // namespace chess
