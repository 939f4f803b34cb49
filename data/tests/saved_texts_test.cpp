// The pieces and rewards-track texts, and the five saved texts read and written together.
#include "data/saved_texts.h"

#include <gtest/gtest.h>

#include "data/battle_pass_text.h"
#include "data/main_data_text.h"
#include "data/pieces_amount_text.h"
#include "data/progress_text.h"

namespace chess {
namespace {

TEST(PiecesAmountText, ReadsTheSquadExampleInItsOrder) {
    // The entries keep the order of the text, and the Pawn with amount 0 stays an entry instead of
    // being dropped, so writing gives back the same text.
    const auto squad = ReadPiecesAmountText(R"({"PieceTypeAmount":{"King":1,"Pawn":0,"Rook":2}})");
    ASSERT_TRUE(squad);
    ASSERT_EQ(squad->pieceTypeAmount.size(), 3u);
    EXPECT_EQ(*squad->pieceTypeAmount.get(PieceType::King), 1);
    EXPECT_EQ(*squad->pieceTypeAmount.get(PieceType::Pawn), 0);
    EXPECT_EQ(*squad->pieceTypeAmount.get(PieceType::Rook), 2);
    EXPECT_EQ(squad->pieceTypeAmount.begin()->first, PieceType::King);
    EXPECT_EQ(WritePiecesAmountText(*squad), R"({"PieceTypeAmount":{"King":1,"Pawn":0,"Rook":2}})");
}

TEST(PiecesAmountText, WritesTheMapInItsOrderAndReadsNumbersAsKeys) {
    // Queen goes in before Knight although its number is higher (5 against 2), which shows that
    // the order of insertion decides and not the order of the enum.
    PiecesAmount stock;
    stock.pieceTypeAmount[PieceType::Queen] = 1;
    stock.pieceTypeAmount[PieceType::Knight] = 3;
    EXPECT_EQ(WritePiecesAmountText(stock), R"({"PieceTypeAmount":{"Queen":1,"Knight":3}})");
    EXPECT_EQ(WritePiecesAmountText(PiecesAmount{}), R"({"PieceTypeAmount":{}})");
    // The key 5 is Queen by number. Names and numbers may be mixed in one map.
    const auto byNumber = ReadPiecesAmountText(R"({"PieceTypeAmount":{"5":1,"Knight":3}})");
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(*byNumber, stock);
}

TEST(PiecesAmountText, IgnoresUnknownMembersAndReadsAMissingMapAsEmpty) {
    // The unknown member comes first and holds an array, so the reader must skip it whole before
    // it finds the map.
    const auto read = ReadPiecesAmountText(R"({"future":[1],"PieceTypeAmount":{"Rook":2}})");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read->pieceTypeAmount.get(PieceType::Rook), 2);
    EXPECT_EQ(ReadPiecesAmountText("{}"), PiecesAmount{});
}

TEST(PiecesAmountText, RefusesTextsThatCannotBeRead) {
    // One bad entry refuses the whole text; nothing is read in part. Keys must be a known piece by
    // name or number, and amounts whole numbers from 0 up that fit in 32 bits. In the doubled case
    // the key 4 is Rook's number, so both keys mean one piece, and neither amount silently wins.
    for (const char* text :
         {"", "[]", R"({"PieceTypeAmount":[]})", R"({"PieceTypeAmount":{"Wizard":1}})",
          R"({"PieceTypeAmount":{"99":1}})", R"({"PieceTypeAmount":{"Rook":-1}})",
          R"({"PieceTypeAmount":{"Rook":1.5}})", R"({"PieceTypeAmount":{"Rook":"2"}})",
          R"({"PieceTypeAmount":{"Rook":1,"4":2}})",  // Rook named twice
          R"({"PieceTypeAmount":{"Rook":4294967296}})"})
        EXPECT_FALSE(ReadPiecesAmountText(text)) << text;
}

TEST(BattlePassText, WritesStepNamesWithKindNumbersAndReadsThemBack) {
    // Here the pieces are the values and stand as numbers, the reverse of the pieces text, where
    // they are the keys and stand as names. Knight is 2. Neither is 0 and is still written, so a
    // step that is present with no piece differs from a step that is absent.
    BattlePassGainsIsGotten gains;
    gains.battlePassGainsIsGotten[GainID::FreePiece0] = PieceType::Knight;
    gains.battlePassGainsIsGotten[GainID::FreePiece2] = PieceType::Neither;
    const std::string text = WriteBattlePassText(gains);
    EXPECT_EQ(text, R"({"battlePassGainsIsGotten":{"FreePiece0":2,"FreePiece2":0}})");
    EXPECT_EQ(ReadBattlePassText(text), gains);
    // The key 0 stands for FreePiece0, so a step can be given by number as well.
    EXPECT_EQ(ReadBattlePassText(R"({"battlePassGainsIsGotten":{"0":2,"FreePiece2":0},"x":1})"),
              gains);
    EXPECT_EQ(ReadBattlePassText("{}"), BattlePassGainsIsGotten{});
    // In turn: a step name that is not known, a number that is no piece, a piece given by name
    // where a number is due, and a map that is no object.
    for (const char* bad : {R"({"battlePassGainsIsGotten":{"FreePiece1":0}})",
                            R"({"battlePassGainsIsGotten":{"FreePiece0":36}})",
                            R"({"battlePassGainsIsGotten":{"FreePiece0":"Knight"}})",
                            R"({"battlePassGainsIsGotten":3})"})
        EXPECT_FALSE(ReadBattlePassText(bad)) << bad;
}

SavedRecords SomeRecords() {
    // Each of the five records gets a value of its own, so a text that is lost or filed under the
    // wrong key makes the comparison fail. Stock and squad share one type and could be swapped
    // unnoticed, hence their different Rook amounts, 4 and 2.
    SavedRecords records;
    records.progressData.battlePassPoints = 12;
    records.progressData.extraRatingInfo = {90, 0.06};
    records.mainData.tutorialStage = TutorialStage::Stage8x8;
    records.mainData.soundVolume = 0.5f;
    records.mainData.affiliateCode = "CLUB";
    records.piecesInStock.pieceTypeAmount[PieceType::Rook] = 4;
    records.piecesInSquad.pieceTypeAmount[PieceType::King] = 1;
    records.piecesInSquad.pieceTypeAmount[PieceType::Rook] = 2;
    records.battlePassGainsIsGotten.battlePassGainsIsGotten[GainID::PayPiece10] = PieceType::Rook;
    return records;
}

// Compares record by record, so a failure shows which of the five differs.
void ExpectSame(const SavedRecords& a, const SavedRecords& b) {
    EXPECT_EQ(a.progressData, b.progressData);
    EXPECT_EQ(a.mainData, b.mainData);
    EXPECT_EQ(a.piecesInStock, b.piecesInStock);
    EXPECT_EQ(a.piecesInSquad, b.piecesInSquad);
    EXPECT_EQ(a.battlePassGainsIsGotten, b.battlePassGainsIsGotten);
}

TEST(SavedTexts, FiveKeysWrittenAndReadBack) {
    const SavedRecords records = SomeRecords();
    // Not const, because the test looks texts up with [] and adds a foreign key further down.
    auto texts = WriteSavedTexts(records);
    ASSERT_EQ(texts.size(), 5u);
    // Together with the size of 5 this shows that no other key is written.
    for (const char* key : kSavedTextKeys)
        EXPECT_TRUE(texts.contains(key)) << key;
    EXPECT_EQ(texts["ProgressData"],
              R"({"battlePassPoints":12,"extraRatingInfo":{"ratingDeviation":90.0,)"
              R"("volatility":0.06},"multiplier":{"rechargeDate":"0001-01-01T00:00:00",)"
              R"("multiplier":0},"isReviewRequired":false})");
    EXPECT_EQ(texts["PiecesInSquad"], R"({"PieceTypeAmount":{"King":1,"Rook":2}})");
    // A key that is not one of the five must not make the reading fail.
    texts["SomethingElse"] = "ignored";
    std::string failure;
    const auto read = ReadSavedTexts(texts, failure);
    ASSERT_TRUE(read) << failure;
    ExpectSame(*read, records);
}

TEST(SavedTexts, AMissingOrUnreadableTextNamesItsKey) {
    // Each round damages one key in an otherwise complete set, so the message can come from that
    // key alone.
    for (const char* key : kSavedTextKeys) {
        auto missing = WriteSavedTexts(SomeRecords());
        missing.erase(key);
        std::string failure;
        EXPECT_FALSE(ReadSavedTexts(missing, failure));
        EXPECT_EQ(failure, std::string("the saved data has no ") + key);

        // A fresh set, as the one above has lost its key. The text breaks off inside a member
        // name, so it is present but no valid JSON. The failure string is used again, and the
        // second call has to replace the first message, not add to it.
        auto broken = WriteSavedTexts(SomeRecords());
        broken[key] = "{\"";
        EXPECT_FALSE(ReadSavedTexts(broken, failure));
        EXPECT_EQ(failure, std::string("the saved ") + key + " cannot be read");
    }
}

}  // namespace
}  // namespace chess
