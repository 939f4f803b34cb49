// The rewards track's arithmetic and the draw of a new piece, without a screen: the marks and
// gains of the 21 levels, the progress scale's fill, the gain states, the kind lists and the
// rareness each draw chooses.
#include "menu/battle_pass_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/game_data_loader.h"
#include "menu/new_piece_draw.h"
#include "platform/log/log.h"

namespace chess {
namespace {

// The marks rise by 2 up to 10, by 10 up to 110 and by 20 up to 210. The written-out list is
// compared with the computed marks and with the gains' names, so a gain inserted or moved in the
// enum without its mark fails here.
TEST(BattlePassRulesTest, TheLevelsMarksAreTheNumbersInTheirGainsNames) {
    const int marks[kBattlePassLevels] = {0,  2,  4,  6,   8,   10,  20,  30,  40,  50, 60,
                                          70, 80, 90, 100, 110, 130, 150, 170, 190, 210};
    for (int level = 0; level < kBattlePassLevels; ++level) {
        EXPECT_EQ(BattlePassMark(level), marks[level]) << level;
        // Level 6 has mark 20, so its gains must be FreePiece20 and PayPiece20.
        EXPECT_EQ(ToName(FreeGainOf(level)), "FreePiece" + std::to_string(marks[level]));
        EXPECT_EQ(ToName(PayGainOf(level)), "PayPiece" + std::to_string(marks[level]));
    }
}

TEST(BattlePassRulesTest, TheScaleFillsByQuarterHalfAndQuarter) {
    const struct {
        int points;
        float fill;
    } cases[] = {{0, 0},        {5, 0.125f},  {9, 0.225f}, {10, 0.25f}, {60, 0.5f},
                 {109, 0.745f}, {110, 0.75f}, {210, 1},    {310, 1.25f}};
    for (const auto& c : cases)
        EXPECT_NEAR(ProgressScaleFill(c.points), c.fill, 1e-5f) << c.points;
}

TEST(BattlePassRulesTest, AGainIsAvailableAtExactlyItsNeedAndTakenWithAKind) {
    GameData data;
    LoadGameDataOrExit(data);
    // Read from the loaded data, so the test keeps working when the balance changes.
    const int need = data.gains.gains.get(GainID::FreePiece10)->progressNeed;
    auto& gotten = data.battlePassGainsIsGotten.battlePassGainsIsGotten;
    // Neither stands for a gain not yet taken; a real kind records what was received.
    gotten[GainID::FreePiece10] = PieceType::Neither;
    data.progressData.battlePassPoints = need - 1;
    EXPECT_EQ(GainStateOf(GainID::FreePiece10, data), GainState::Pending);
    data.progressData.battlePassPoints = need;
    EXPECT_EQ(GainStateOf(GainID::FreePiece10, data), GainState::Available);
    gotten[GainID::FreePiece10] = PieceType::Camel;
    EXPECT_EQ(GainStateOf(GainID::FreePiece10, data), GainState::Taken);
    // A taken gain whose need the points no longer reach (a lowered need) shows as pending.
    data.progressData.battlePassPoints = need - 1;
    EXPECT_EQ(GainStateOf(GainID::FreePiece10, data), GainState::Pending);
}

// The weights split the draws into consecutive ranges. With 5, 3 and 2, draws 0 to 4 are Common, 5
// to 7 Rare, and 8 and 9 Epic. A weight of 0 leaves no range, so with 5, 0 and 2 draw 5 is already
// Epic.
TEST(NewPieceDrawTest, EachDrawChoosesTheRarenessOfItsShareOfTheWeights) {
    const struct {
        RarenessWeights weights;
        int x;
        RarenessType chosen;
    } cases[] = {
        {{5, 3, 2}, 0, RarenessType::Common}, {{5, 3, 2}, 4, RarenessType::Common},
        {{5, 3, 2}, 5, RarenessType::Rare},   {{5, 3, 2}, 7, RarenessType::Rare},
        {{5, 3, 2}, 8, RarenessType::Epic},   {{5, 3, 2}, 9, RarenessType::Epic},
        {{0, 3, 2}, 0, RarenessType::Rare},   {{5, 0, 2}, 5, RarenessType::Epic},
        {{0, 0, 1}, 0, RarenessType::Epic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RarenessOfDraw(c.x, c.weights), c.chosen)
            << c.weights.common << "/" << c.weights.rare << "/" << c.weights.epic << " x=" << c.x;
}

TEST(NewPieceDrawTest, TheListsHoldEveryKindButPawnAndKingInTheTablesOrder) {
    GameData data;
    LoadGameDataOrExit(data);
    const PieceLists lists = GeneratePiecesListsForGetting(data.allPieceTypeParameters);
    size_t listed = 0;
    for (const RarenessType r : {RarenessType::Common, RarenessType::Rare, RarenessType::Epic}) {
        const std::vector<PieceType>& list = lists.Of(r);
        listed += list.size();
        // This index moves on only when the table reaches the list's next kind, so it gets to the
        // list's end only if the list keeps the table's order.
        size_t next = 0;  // each list follows the table's order
        for (const auto& [type, p] : data.allPieceTypeParameters.piecesParameters) {
            if (next < list.size() && list[next] == type) {
                EXPECT_EQ(p.rarenessType, r) << ToName(type);
                ++next;
            }
        }
        EXPECT_EQ(next, list.size()) << ToName(r);
        EXPECT_EQ(std::count(list.begin(), list.end(), PieceType::Pawn), 0);
        EXPECT_EQ(std::count(list.begin(), list.end(), PieceType::King), 0);
    }
    // The table less Pawn and King; together with the rareness check above, this shows that no
    // kind was left out.
    EXPECT_EQ(listed, data.allPieceTypeParameters.piecesParameters.size() - 2);
}

TEST(NewPieceDrawTest, ARarenessWithoutKindsOrWeightIsNeverDrawn) {
    GameData data;
    LoadGameDataOrExit(data);
    // Moving the Epic kinds to Rare leaves Epic with a weight but no kinds, while Common below
    // keeps its kinds but gets weight 0. Both ways of being undrawable are covered at once.
    for (auto& [type, p] : data.allPieceTypeParameters.piecesParameters)
        if (p.rarenessType == RarenessType::Epic)
            p.rarenessType = RarenessType::Rare;
    auto& weights = data.allRarenessTypeParameters.allRarenessTypeParameters;
    weights[RarenessType::Common].probability = 0;
    weights[RarenessType::Rare].probability = 4;
    // Not zero, so a resulting Epic weight of 0 can come only from the empty list.
    weights[RarenessType::Epic].probability = 7;
    const PieceLists lists = GeneratePiecesListsForGetting(data.allPieceTypeParameters);
    ASSERT_TRUE(lists.epicPieceList.empty());
    // Started before DrawableWeights, whose message about the empty rareness is checked below.
    log::LogCapture log;
    const RarenessWeights w = DrawableWeights(data.allRarenessTypeParameters, lists);
    EXPECT_EQ(w.common, 0);
    EXPECT_EQ(w.rare, 4);
    EXPECT_EQ(w.epic, 0);
    EXPECT_TRUE(log.Contains("No piece kinds of rareness Epic"));
    // The sum is 4, so draws 0 to 3 are tried, which is the whole range.
    for (int x = 0; x < w.Sum(); ++x)
        EXPECT_EQ(RarenessOfDraw(x, w), RarenessType::Rare) << x;
}

}  // namespace
}  // namespace chess
