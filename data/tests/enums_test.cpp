/*
 * Guards the names and numbers of the enums. A template walks through each enum's name list and
 * converts every entry both ways, while the other tests pin single numbers, refused input and the
 * opposite color.
 */
#include "data/enums.h"

#include <gtest/gtest.h>

namespace chess {
namespace {

// The expected count makes a test fail when an enumerator is added or dropped, which the round
// trip alone would not notice.
template <typename E>
void ExpectRoundTrip(size_t count) {
    auto names = EnumNames<E>();
    EXPECT_EQ(names.size(), count);
    for (const auto& entry : names) {
        EXPECT_EQ(FromName<E>(entry.name), entry.value);
        EXPECT_EQ(ToName(entry.value), entry.name);
        EXPECT_EQ(FromNumber<E>(ToNumber(entry.value)), entry.value);
    }
}

TEST(Enums, EveryNameAndNumberRoundTrips) {
    // 36 is the 35 piece kinds plus Neither.
    ExpectRoundTrip<PieceType>(36);
    ExpectRoundTrip<GameColor>(3);
    ExpectRoundTrip<BoardFormat>(3);
    ExpectRoundTrip<RarenessType>(3);
    ExpectRoundTrip<GameEndReason>(4);
    ExpectRoundTrip<MultiplayerMode>(6);
    ExpectRoundTrip<TutorialStage>(24);
    ExpectRoundTrip<GainID>(42);
}

TEST(Enums, FixedNumbers) {
    EXPECT_EQ(ToNumber(PieceType::Dragon), 35);
    EXPECT_EQ(ToNumber(PieceType::ExtraKing), 15);
    EXPECT_EQ(ToNumber(TutorialStage::TutorialPassed), 23);
    // The free gains end at 20 and the paid ones run from 100 to 120, so 21 lies in the gap and is
    // refused below.
    EXPECT_EQ(ToNumber(GainID::FreePiece210), 20);
    EXPECT_EQ(ToNumber(GainID::PayPiece0), 100);
    EXPECT_EQ(ToNumber(GainID::PayPiece210), 120);
    EXPECT_EQ(ToName(GainID::PayPiece130), "PayPiece130");
    EXPECT_EQ(ToNumber(MultiplayerMode::GlobalClient), 5);
}

TEST(Enums, UnknownNamesAndNumbersAreRefused) {
    EXPECT_FALSE(FromName<PieceType>("Wizard").has_value());
    // Names are matched with exact case.
    EXPECT_FALSE(FromName<PieceType>("pawn").has_value());
    EXPECT_FALSE(FromNumber<PieceType>(36).has_value());
    EXPECT_FALSE(FromNumber<GainID>(21).has_value());
    EXPECT_FALSE(FromNumber<RarenessType>(0).has_value());
}

TEST(Enums, OppositeColor) {
    EXPECT_EQ(Opposite(GameColor::White), GameColor::Black);
    EXPECT_EQ(Opposite(GameColor::Black), GameColor::White);
    EXPECT_EQ(Opposite(GameColor::Neither), GameColor::Neither);
}

}  // namespace
}  // namespace chess
