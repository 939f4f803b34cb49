// The stored description content: every kind has one, it is what the rules engine works out
// from the example positions, and its paragraphs exist in all 13 languages.

#include <gtest/gtest.h>

#include <set>

#include "board/piece_examples.h"
#include "match_screen/tests/screen_test_support.h"
#include "platform/l10n/string_tables.h"

namespace chess {
namespace {

TEST(PieceDescriptionsTest, TheStoredBoardsAreTheEnginesBoards) {
    testing::ScreenFixture f;
    const auto& contents = PieceDescriptionContents();
    ASSERT_EQ(contents.size(), 35u);
    std::set<PieceType> kinds;
    for (const PieceDescriptionContent& content : contents) {
        kinds.insert(content.pieceType);
        std::string error;
        auto built = BuildFullPieceInfo(f.gameData, content, error);
        ASSERT_TRUE(built) << error;
        const PieceTypeParameters* stored =
            f.gameData.allPieceTypeParameters.piecesParameters.get(content.pieceType);
        ASSERT_NE(stored, nullptr) << ToName(content.pieceType);
        EXPECT_EQ(stored->fullPieceInfo, *built)
            << ToName(content.pieceType)
            << ": run tools/write_piece_descriptions.py with chess-cli to store it again";
        EXPECT_FALSE(built->pieceBoardExamples.empty()) << ToName(content.pieceType);
    }
    EXPECT_EQ(kinds.size(), 35u);
}

TEST(PieceDescriptionsTest, BoardsMarkTheEnginesLegalPlacesAndMoves) {
    testing::ScreenFixture f;
    std::string error;
    // A Rook on d4 with an own pawn on f4 and an enemy pawn on d7: d5, d6, d7 (a capture) up,
    // e4 right, d1..d3 down, a4..c4 left (b4 holds an enemy Bishop, which it can take).
    auto rook =
        BuildExampleBoard(f.gameData, {{"d4:W4", "d7:B1", "f4:W1", "b4:B3"}, "d4", "", ""}, error);
    ASSERT_TRUE(rook) << error;
    const auto rows = BoardInfoRows(*rook);
    const auto at = [&](char file, int rank) { return (*rows[8 - rank])[file - 'a']; };
    for (auto [file, rank] : std::initializer_list<std::pair<char, int>>{
             {'d', 5}, {'d', 6}, {'d', 7}, {'e', 4}, {'d', 3}, {'d', 1}, {'c', 4}, {'b', 4}}) {
        ASSERT_TRUE(at(file, rank)) << file << rank;
        EXPECT_TRUE(at(file, rank)->isLegalPlace) << file << rank;
    }
    EXPECT_FALSE(at('a', 4));                // behind the Bishop
    EXPECT_FALSE(at('f', 4)->isLegalPlace);  // an own piece
    EXPECT_TRUE(at('d', 4)->isPlaceSelected);
    EXPECT_EQ(at('b', 4)->pieceType, PieceType::Bishop);
    EXPECT_EQ(at('b', 4)->gameColor, GameColor::Black);

    // A promotion: the Queen stands on e8, and e7-e8 is the last move.
    auto promotion = BuildExampleBoard(f.gameData, {{"e7:W1"}, "", "e7", "e8"}, error);
    ASSERT_TRUE(promotion) << error;
    const auto prows = BoardInfoRows(*promotion);
    EXPECT_EQ((*prows[0])[4]->pieceType, PieceType::Queen);
    EXPECT_TRUE((*prows[0])[4]->isLastMove);
    EXPECT_TRUE((*prows[1])[4]->isLastMove);
    EXPECT_EQ((*prows[1])[4]->pieceType, PieceType::Neither);

    // An illegal move or a malformed place is refused with its reason.
    EXPECT_FALSE(BuildExampleBoard(f.gameData, {{"e7:W1"}, "", "e7", "d8"}, error));
    EXPECT_NE(error.find("not legal"), std::string::npos);
    EXPECT_FALSE(BuildExampleBoard(f.gameData, {{"z9:W1"}, "", "", ""}, error));
}

TEST(PieceDescriptionsTest, EveryParagraphIsWrittenInEveryLanguage) {
    auto strings = StringTables::Load(AssetsDirectory() / "strings");
    ASSERT_TRUE(strings);
    for (const PieceDescriptionContent& content : PieceDescriptionContents())
        for (const std::string& key : content.pieceText) {
            if (key.empty())
                continue;
            for (size_t locale = 0; locale < strings->LocaleCount(); ++locale) {
                const std::string* text = strings->Find(locale, key);
                EXPECT_TRUE(text && !text->empty()) << key << " " << strings->Locale(locale).code;
            }
        }
}

}  // namespace
}  // namespace chess
