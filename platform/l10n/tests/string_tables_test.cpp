/*
 * Exercises the string tables on small hand-made data and on files in a temporary folder, and pins
 * the order of the locales. The in-memory tests build a StringTables from a vector indexed by
 * locale position, while the fixture writes one valid file per locale and lets a test break or
 * delete one before Load. A LogCapture collects what is logged meanwhile, so the exact wording of
 * the messages is part of what is checked.
 */
#include "platform/l10n/string_tables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/log/log.h"

namespace chess {
namespace {

namespace fs = std::filesystem;

// One table per locale, mostly empty. "UI_Play" exists in English alone, which makes it the key
// that exercises the fallback.
std::vector<StringTables::Table> SmallTables() {
    std::vector<StringTables::Table> tables(kLocales.size());
    tables[kEnglishPosition] = {{"Piece_King", "King"}, {"UI_Play", "Play"}};
    tables[*LocalePosition("ja")] = {{"Piece_King", "キング"}};
    tables[*LocalePosition("ar")] = {{"Piece_King", "الملك"}};
    return tables;
}

// Other tests select by bare number, such as 8 for Japanese and 0 for Arabic, so a reordered
// kLocales shows up here first.
TEST(LocalesTest, CodesKeepTheirFixedPositions) {
    const char* order[] = {"ar", "zh-CN", "en", "fr", "de", "hi", "id",
                           "it", "ja",    "ko", "pt", "ru", "es"};
    ASSERT_EQ(kLocales.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(kLocales[i].code, order[i]);
        EXPECT_EQ(LocalePosition(order[i]), i);
    }
    EXPECT_EQ(LocalePosition("ja"), 8u);
    EXPECT_EQ(LocalePosition("default"), std::nullopt);
    // The lookup is case-sensitive.
    EXPECT_EQ(LocalePosition("EN"), std::nullopt);
    EXPECT_EQ(kLocales[kEnglishPosition].code, "en");
    EXPECT_TRUE(kLocales[0].rightToLeft);
}

TEST(StringTablesTest, SelectionByPositionChangesTheTexts) {
    StringTables strings(SmallTables());
    EXPECT_EQ(strings.SelectedLocale().code, "en");
    EXPECT_EQ(strings.Get("Piece_King"), "King");
    const uint64_t revision = strings.Revision();
    ASSERT_TRUE(strings.SelectLocale(8));
    EXPECT_EQ(strings.SelectedLocale().code, "ja");
    EXPECT_EQ(strings.Get("Piece_King"), "キング");
    EXPECT_EQ(strings.Revision(), revision + 1);
    ASSERT_TRUE(strings.SelectLocale(0));
    EXPECT_EQ(strings.Get("Piece_King"), "الملك");
    // 13 is one past the last position, 12; the refused call must leave both the selection and the
    // revision as they were.
    EXPECT_FALSE(strings.SelectLocale(13));
    EXPECT_EQ(strings.SelectedPosition(), 0u);
    EXPECT_EQ(strings.Revision(), revision + 2);
    strings.SelectLocale(0);  // the same locale again is no change
    EXPECT_EQ(strings.Revision(), revision + 2);
}

TEST(StringTablesTest, AMissingKeyFallsBackToEnglishWithOneLogLine) {
    StringTables strings(SmallTables());
    strings.SelectLocale(*LocalePosition("ja"));
    log::LogCapture capture;
    EXPECT_EQ(strings.Get("UI_Play"), "Play");
    // The second lookup gives the same text but must add no line, which the comparison with a
    // one-line list below proves.
    EXPECT_EQ(strings.Get("UI_Play"), "Play");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Missing translation: UI_Play (ja)"}));
    strings.SelectLocale(*LocalePosition("fr"));  // another locale reports its own miss
    EXPECT_EQ(strings.Get("UI_Play"), "Play");
    EXPECT_EQ(capture.Count("Missing translation: UI_Play (fr)"), 1u);

    capture.Clear();
    // With English selected there is no translation to miss, so an unknown key logs only the
    // "Missing string" line.
    strings.SelectLocale(kEnglishPosition);
    EXPECT_EQ(strings.Get("No_Such_Key"), "No_Such_Key");
    EXPECT_EQ(strings.Get("No_Such_Key"), "No_Such_Key");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Missing string: No_Such_Key"}));
    // Find does not fall back, so it still answers null for a key that Get resolved through
    // English.
    EXPECT_EQ(strings.Find(*LocalePosition("ja"), "UI_Play"), nullptr);
}

// Gives each test a fresh folder with a valid file per locale. The text is "K-" plus the code, as
// in "K-en", so an answer shows which table it came from.
class StringFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder;
        // remove_all clears what an earlier run with the same id left behind.
        folder_ = fs::temp_directory_path() / ("strings-test-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const LocaleInfo& locale : kLocales)
            Write(locale.code, R"({"locale": ")" + std::string(locale.code) +
                                   R"(", "strings": {"Piece_King": "K-)" +
                                   std::string(locale.code) + "\"}}");
    }
    void TearDown() override { fs::remove_all(folder_); }
    void Write(std::string_view code, const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Load reads it. An existing file is replaced.
        std::ofstream(folder_ / (std::string(code) + ".json")) << text;
    }
    fs::path File(std::string_view code) { return folder_ / (std::string(code) + ".json"); }
    fs::path folder_;
};

TEST_F(StringFilesTest, ABrokenTableIsLoggedAndFallsBackToEnglish) {
    const std::pair<std::string, std::string> broken[] = {
        {"{\"locale\": \"de\", \"strings\": {\"Piece_King\": 5}}",
         "the value of \"Piece_King\" is not a text"},
        {"{\"locale\": \"fr\", \"strings\": {}}", "\"locale\" is not \"de\""},
        {"{\"locale\": \"de\"", "not valid JSON"},
        {"[\"de\"]", "expected an object with \"locale\" and \"strings\""},
        {"{\"locale\": \"de\", \"strings\": []}", "\"strings\" is not an object"},
    };
    // Each case overwrites only the German file and captures its own log. German must then answer
    // with the English text, while Korean still gives "K-ko", so one bad file does not spoil the
    // others.
    for (const auto& [text, reason] : broken) {
        SCOPED_TRACE(text);
        Write("de", text);
        log::LogCapture capture;
        auto strings = StringTables::Load(folder_);
        ASSERT_TRUE(strings.has_value());
        EXPECT_TRUE(capture.Contains("String table " + File("de").string() + ": " + reason));
        strings->SelectLocale(*LocalePosition("de"));
        EXPECT_EQ(strings->Get("Piece_King"), "K-en");
        strings->SelectLocale(*LocalePosition("ko"));
        EXPECT_EQ(strings->Get("Piece_King"), "K-ko");
    }
}

TEST_F(StringFilesTest, WithoutEnglishNothingLoads) {
    fs::remove(File("en"));
    log::LogCapture capture;
    EXPECT_FALSE(StringTables::Load(folder_).has_value());
    EXPECT_TRUE(capture.Contains("String table " + File("en").string() + ": missing"));
}

}  // namespace
}  // namespace chess
