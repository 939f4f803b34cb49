/*
 * Checks how the AI's squad is put together and balanced, and how its name is drawn. The squad
 * tests share a fixture whose values, standard stock, excluded kinds and seed are adjusted first
 * and then handed to BuildAISquad through Inputs. The returned squad is judged by its counts and
 * power, and its replaced, balancingRounds and balancingCut fields tell how the balancing went.
 * Randomness comes from two sources, the Random argument and the fixture's seed, and a repeatable
 * squad needs both.
 */
#include "ai/squad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ai/name.h"
#include "ai/tests/test_values.h"
#include "platform/log/log.h"

namespace chess {
namespace {

using testing::TestPieceValues;
using testing::TestStandartStock;

// Kinds that do not occur get no entry. Comparing two such maps therefore also rules out extra
// kinds, and at() throws for a missing King, which fails the test.
std::map<PieceType, int> Count(const std::vector<PieceType>& list) {
    std::map<PieceType, int> counts;
    for (PieceType kind : list)
        ++counts[kind];
    return counts;
}

TEST(Squad, PowerIsTheSumOfValuesWithTheKing) {
    const auto values = TestPieceValues();
    EXPECT_EQ(SquadPower(values, {}), 0);
    EXPECT_EQ(SquadPower(values, {PieceType::King, PieceType::Queen, PieceType::Pawn}), 200);
    EXPECT_EQ(SquadPower(values, {PieceType::Rook, PieceType::Rook}), 100);
}

TEST(Squad, MinAndMaxPieceSkipKingsAndKeepTheEarlierOnTies) {
    const auto values = TestPieceValues();
    using P = PieceType;
    struct Case {
        std::vector<PieceType> squad;
        PieceType min, max;
    };
    // An ExtraKing is not skipped as a King is, so the last case expects it as the maximum. With
    // nothing to compare, the search's starting kinds come back: Queen for the minimum and Pawn
    // for the maximum.
    const Case cases[] = {
        {{P::Knight, P::Bishop, P::Rook}, P::Knight, P::Rook},  // Knight and Bishop both 30
        {{P::Bishop, P::Knight, P::King}, P::Bishop, P::Bishop},
        {{P::King}, P::Queen, P::Pawn},  // only a King: the starting kinds
        {{}, P::Queen, P::Pawn},
        {{P::Queen, P::Rook, P::ExtraKing}, P::Rook, P::ExtraKing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinPieceInSquad(values, c.squad), c.min);
        EXPECT_EQ(MaxPieceInSquad(values, c.squad), c.max);
    }
}

// The fields are plain members so that a test can change the limit, the stock or the excluded
// kinds before it calls Inputs.
struct SquadFixture : ::testing::Test {
    AllPieceTypeParameters values = TestPieceValues();
    PiecesAmount standard = TestStandartStock();
    std::vector<PieceType> notForAI{PieceType::Neither, PieceType::ExtraKing};
    uint64_t seed = 7;
    AISquadInputs Inputs() {
        // Each call of the function hands out the next number and moves seed on, so setting seed
        // back replays the same sequence. It captures this and must not outlive the fixture.
        return {values, standard, notForAI, [this] { return seed++; }};
    }
};

TEST_F(SquadFixture, NoSpecialPiecesGivesTheShuffledStandardSquad) {
    Random random(1);
    // Every kind here belongs to the standard squad already, so none counts as special and no
    // balancing round runs. The result is compared by counts because its order is shuffled.
    const std::vector<PieceType> stock{PieceType::Rook, PieceType::Queen, PieceType::King};
    const AISquadResult result = BuildAISquad(Inputs(), stock, random);
    EXPECT_EQ(result.replaced, 0);
    EXPECT_EQ(result.balancingRounds, 0);
    EXPECT_EQ(Count(result.squad), (std::map<PieceType, int>{{PieceType::Rook, 2},
                                                             {PieceType::Knight, 2},
                                                             {PieceType::Bishop, 2},
                                                             {PieceType::Queen, 1},
                                                             {PieceType::King, 1}}));
}

TEST_F(SquadFixture, SpecialsReplaceStandardPiecesUpToSeven) {
    // k from 1 to 7 (and 9 owned, capped at 7): the squad keeps its size, holds one King and
    // only candidate kinds, and exactly 8 - 1 - k standard entries survive the cut (a drawn
    // special may itself be a standard kind, so at least that many).
    for (int owned : {1, 2, 3, 4, 5, 6, 7, 9}) {
        for (uint64_t draw = 0; draw < 20; ++draw) {
            Random random(draw * 31 + static_cast<uint64_t>(owned));
            std::vector<PieceType> stock(static_cast<size_t>(owned), PieceType::Dragon);
            // The Rook is a standard kind and must not count as special: replaced is expected to
            // equal the capped number of Dragons alone.
            stock.push_back(PieceType::Rook);
            const AISquadResult result = BuildAISquad(Inputs(), stock, random);
            // Seven is the most that can be replaced, since one of the eight entries stays the
            // King.
            const int k = std::min(owned, 7);
            ASSERT_EQ(result.replaced, k);
            ASSERT_EQ(result.squad.size(), 8u);
            ASSERT_EQ(Count(result.squad).at(PieceType::King), 1);
            int standardEntries = 0;
            for (PieceType kind : result.squad) {
                ASSERT_NE(kind, PieceType::Pawn);
                ASSERT_NE(kind, PieceType::Neither);
                ASSERT_NE(kind, PieceType::ExtraKing);
                if (kind != PieceType::King && standard.pieceTypeAmount.contains(kind))
                    ++standardEntries;
            }
            ASSERT_GE(standardEntries, 7 - k);
        }
    }
}

TEST_F(SquadFixture, BalancedPowerLiesBetweenLowAndLimit) {
    // Seven Rooks and a King make the rest of the squad's power known (50 per Rook left), and
    // a limit of a + 80 + 30k puts the band [f * (4k + 68) / 100, f] at f = 30k.
    standard = PiecesAmount{};
    standard.pieceTypeAmount[PieceType::Rook] = 7;
    standard.pieceTypeAmount[PieceType::King] = 1;
    // With Rook barred from the draw, every Rook in the result is one that survived from the
    // standard stock, which is why their number can be checked as exactly 7 - k.
    notForAI.push_back(PieceType::Rook);
    for (int k = 1; k <= 7; ++k) {
        const int a = 50 * (7 - k);
        const int f = 30 * k;
        values.maxSquadPower = a + 80 + f;
        // For k = 2, a is 250, f is 60 and the limit is 390; low is 60 * 76 / 100, which integer
        // division brings to 45. The two drawn pieces must then be worth 45 to 60 together.
        const int low = f * (4 * k + 68) / 100;
        for (uint64_t draw = 0; draw < 10; ++draw) {
            Random random(draw + 100 * static_cast<uint64_t>(k));
            const std::vector<PieceType> stock(static_cast<size_t>(k), PieceType::Cannon);
            const AISquadResult result = BuildAISquad(Inputs(), stock, random);
            ASSERT_FALSE(result.balancingCut) << "k " << k;
            ASSERT_EQ(result.squad.size(), 8u);
            const auto counts = Count(result.squad);
            ASSERT_EQ(counts.contains(PieceType::Rook) ? counts.at(PieceType::Rook) : 0, 7 - k);
            // Taking away the remaining Rooks and the 100 that SquadPower counts for the King
            // leaves the worth of the drawn pieces alone.
            const int d = SquadPower(values, result.squad) - a - 100;
            EXPECT_GE(d, low) << "k " << k;
            EXPECT_LE(d, f) << "k " << k;
        }
    }
}

TEST_F(SquadFixture, ReplacementsStrongerThanAQueenKeepTheSquadSize) {
    // Only two candidates, both stronger than a Queen, and a band above either: the weakest
    // entry present is redrawn each round instead of the absent Queen, so the squad never grows.
    standard = PiecesAmount{};
    standard.pieceTypeAmount[PieceType::Rook] = 7;
    standard.pieceTypeAmount[PieceType::King] = 1;
    notForAI.clear();
    // Bars every kind number except Dragon and Cannon, starting from 0.
    for (int n = 0; n <= kPieceKindCount; ++n)
        if (n != static_cast<int>(PieceType::Dragon) && n != static_cast<int>(PieceType::Cannon))
            notForAI.push_back(static_cast<PieceType>(n));
    values.piecesParameters[PieceType::Dragon].value = 100;
    values.piecesParameters[PieceType::Cannon].value = 120;
    // The single replacement is worth 100 or 120, both below 144, so no draw can fit and the
    // rounds run out. That is why balancingCut is expected below.
    values.maxSquadPower = 300 + 80 + 200;  // k = 1: a = 300, f = 200, low = 144
    log::LogCapture quiet;
    for (uint64_t draw = 0; draw < 5; ++draw) {
        Random random(draw);
        // The Spy is itself barred from the draw; owning one special piece only sets the number of
        // replacements to one.
        const AISquadResult result = BuildAISquad(Inputs(), {PieceType::Spy}, random);
        EXPECT_EQ(result.squad.size(), 8u);
        EXPECT_TRUE(result.balancingCut);
        EXPECT_EQ(Count(result.squad).at(PieceType::King), 1);
    }
}

TEST_F(SquadFixture, ImpossibleBandStopsAfterTheBoundAndKeepsTheLastDraw) {
    values.maxSquadPower = 0;  // f < 0: no draw can fit
    // The capture has to exist before BuildAISquad runs, or the message checked below would not be
    // recorded.
    log::LogCapture capture;
    Random random(3);
    const std::vector<PieceType> stock(3, PieceType::Cannon);
    const AISquadResult result = BuildAISquad(Inputs(), stock, random);
    EXPECT_TRUE(result.balancingCut);
    // The rounds end exactly at the bound, and the squad of the last round is still returned with
    // its one King.
    EXPECT_EQ(result.balancingRounds, kMaxSquadBalancingRounds);
    EXPECT_TRUE(capture.Contains("AISquad: balancing stopped, the last draw is kept"));
    EXPECT_EQ(Count(result.squad).at(PieceType::King), 1);
}

TEST_F(SquadFixture, SameSeedsGiveTheSameSquad) {
    const std::vector<PieceType> stock(4, PieceType::Spy);
    Random first(11), second(11);
    seed = 5;
    const auto a = BuildAISquad(Inputs(), stock, first).squad;
    // The first build moved seed on, so it is set back; equal Random objects alone would not
    // repeat the draw.
    seed = 5;
    const auto b = BuildAISquad(Inputs(), stock, second).squad;
    EXPECT_EQ(a, b);
}

// An even draw gives each name about 100 of the 300 turns, and more than 60 are required. A name
// from outside the table, even an empty one, would add a fourth entry and fail the size check.
TEST(AIName, DrawsEveryNameOfTheTable) {
    AINames names;
    names.aiNames["Ann"] = 1200;
    names.aiNames["Bob"] = 900;
    names.aiNames["Cid"] = 1500;
    Random random(2);
    std::map<std::string, int> seen;
    for (int i = 0; i < 300; ++i)
        ++seen[DrawAIName(names, random)];
    EXPECT_EQ(seen.size(), 3u);
    for (const auto& [name, count] : seen)
        EXPECT_GT(count, 60) << name;
}

// An empty table is an accepted input: the result is an empty string and a log line, not a
// failure.
TEST(AIName, EmptyTableGivesNoName) {
    log::LogCapture capture;
    Random random(2);
    EXPECT_EQ(DrawAIName(AINames{}, random), "");
    EXPECT_TRUE(capture.Contains("AIName: the AI name table is empty"));
}

}  // namespace
}  // namespace chess
