// The fast search against the search written line by line over the board's pieces: the same
// move lists in the same order, the same evaluations and counts, the same root scores and best
// root moves, on generated positions of every kind.

#include <gtest/gtest.h>

#include <memory>

#include "ai/ai.h"
#include "ai/tests/fake_match.h"
#include "ai/tests/random_positions.h"
#include "ai/tests/reference_search.h"
#include "ai/tests/test_values.h"
#include "board/position_text.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

using testing::FakeMatch;
using testing::ReferenceSearch;

// Common form for the moves of both searches. The defaulted comparison lets whole vectors be
// compared, so a difference in order fails as well as a difference in content.
struct Coordinates {
    int sr, sc, tr, tc;
    bool operator==(const Coordinates&) const = default;
};

std::vector<Coordinates> Of(const std::vector<AI::Move>& moves) {
    std::vector<Coordinates> result;
    for (const AI::Move& m : moves)
        result.push_back({m.startPlace->positionNumber, m.startPlace->positionSymbol,
                          m.targetPlace->positionNumber, m.targetPlace->positionSymbol});
    return result;
}

// The fast search keeps each square as one value, which RowOf and ColumnOf split back into board
// coordinates.
std::vector<Coordinates> Of(const std::vector<search::Move>& moves) {
    std::vector<Coordinates> result;
    for (const search::Move& m : moves)
        result.push_back({search::RowOf(m.from), search::ColumnOf(m.from), search::RowOf(m.to),
                          search::ColumnOf(m.to)});
    return result;
}

// Runs both searches on one board with the fixed test values instead of the shipped tables. Load
// has to come before any use of the AI, because it is what ties the AI to the board and to the
// side to move.
class SearchDifferential : public ::testing::Test {
  protected:
    SearchDifferential() {
        data.allPieceTypeParameters = testing::TestPieceValues();
        ai = std::make_unique<AI>(data, scheduler, pool, 1);
    }
    void Load(const Position& position) {
        ASSERT_TRUE(board.LoadPosition(position));
        // The match takes the turn from the position before Initialize, so that board and match
        // agree when the AI receives them.
        match.turn = position.turnColor;
        ai->Initialize(board, match);
    }
    std::string Text() const { return FormatPositionText(board.ToPosition()); }

    GameData data;
    ManualClock clock;
    Scheduler scheduler{clock};
    TaskPool pool{1};
    Board board{data, Board::kNoTapsSeed};
    FakeMatch match;
    std::unique_ptr<AI> ai;
};

TEST_F(SearchDifferential, MoveListsEvaluationsAndCountsAgree) {
    Random random(20240601);
    const search::Evaluation evaluation(data.allPieceTypeParameters);
    for (int n = 0; n < 300; ++n) {
        Load(testing::RandomPosition(random));
        // Every third position bars Pawns and Spies from the AI, so 100 of the 300 also test the
        // exclusion. The list is set after Load and before the mask for the fast search is built
        // from it, which keeps both sides under the same rule.
        ai->piecesNotForAI = n % 3 == 0 ? std::vector<PieceType>{PieceType::Pawn, PieceType::Spy}
                                        : std::vector<PieceType>{};
        ReferenceSearch reference(*ai);
        search::SearchPosition position =
            search::MakeSearchPosition(board.ToPosition(), evaluation);
        search::Searcher fast(evaluation, search::ExcludedKindMask(ai->piecesNotForAI));
        // Both colours are checked on each position, whichever has the turn, because a search
        // generates moves and values for either side.
        for (GameColor color : {GameColor::White, GameColor::Black}) {
            const search::Side side = search::SideOf(color);
            ASSERT_EQ(Of(ai->GenerateLegalMoves(color)), Of(fast.LegalMoves(position, side)))
                << Text();
            ASSERT_EQ(ai->PositionValue(color), search::Searcher::PositionValue(position, side))
                << Text();
            // Counting grows steeply with depth, so only every tenth position goes to depth 3.
            const int deepest = n % 10 == 0 ? 3 : 2;
            for (int depth = 1; depth <= deepest; ++depth)
                ASSERT_EQ(reference.CountOfPossiblePositions(depth, color),
                          fast.CountPositions(position, depth, side))
                    << Text() << " depth " << depth;
        }
        // One SearchPosition serves all the calls for both colours, so its consistency is checked
        // last, after every count has used it.
        ASSERT_TRUE(position.IsConsistent(evaluation));
    }
}

TEST_F(SearchDifferential, RootScoresAndBestMovesAgree) {
    // 140 positions at depths 1 and 2, 80 at depth 3, 6 at depth 4.
    constexpr int kPositions = 226;
    Random random(77);
    int searched = 0;
    for (int n = 0; n < kPositions; ++n) {
        Load(testing::RandomPosition(random));
        const int depth = n < 140 ? 1 + n % 2 : n < 220 ? 3 : 4;
        // The plain search plays its virtual moves on the real board, which the AI then searches
        // too. The saved text shows whether the board is back as it was; a leftover change would
        // make the second search start from another position.
        const std::string before = Text();
        ReferenceSearch reference(*ai);
        const auto [expectedScore, expectedMoves] = reference.SearchBestMoves(depth, match.turn);
        ASSERT_EQ(Text(), before);  // the virtual moves put every occupant back
        const auto [score, moves] = ai->SearchBestMoves(depth);
        ASSERT_EQ(score, expectedScore) << before << " depth " << depth;
        ASSERT_EQ(Of(moves), Of(expectedMoves)) << before << " depth " << depth;
        ++searched;
    }
    EXPECT_EQ(searched, kPositions);
}

// The plain search returns beta on a cutoff and alpha when no move raises it, so results outside
// the window are clamped to its edges. Agreement here means that the fast search clamps in the
// same way, which comparing the root scores alone would not show.
TEST_F(SearchDifferential, AlphaBetaAgreesInsideAnyWindow) {
    Random random(5);
    for (int n = 0; n < 150; ++n) {
        Load(testing::RandomPosition(random));
        ReferenceSearch reference(*ai);
        const int depth = 1 + n % 3;
        const int32_t alpha = random.Range(-150, 50);
        // At least 1 is added, so alpha stays below beta and the window is never empty.
        const int32_t beta = alpha + random.Range(1, 120);
        for (GameColor color : {GameColor::White, GameColor::Black})
            ASSERT_EQ(ai->AlphaBeta(depth, alpha, beta, color),
                      reference.AlphaBeta(depth, alpha, beta, color))
                << Text() << " depth " << depth << " window " << alpha << " " << beta;
    }
}

// Replays the generator with the seed and count of MoveListsEvaluationsAndCountsAgree, which draws
// from its Random only for positions, so both see the same 300 boards. A change of seed or count
// there must be repeated here, or this test no longer vouches for that one.
TEST_F(SearchDifferential, AllKindsAppear) {
    // The generator covers every kind and every state in the positions above.
    Random random(20240601);
    // One slot more than there are kinds, so that the highest kind number is a valid index. Slot 0
    // is filled in but not checked below.
    std::vector<bool> seen(kPieceKindCount + 1, false);
    bool hiding = false, armed = false, longPrincess = false, narrow = false;
    for (int n = 0; n < 300; ++n) {
        const Position position = testing::RandomPosition(random);
        narrow |= position.boardSymbolsCount < 8;
        for (const PlacePosition& place : position.places) {
            seen[static_cast<size_t>(place.pieceType)] = true;
            hiding |= place.isHiding;
            armed |= place.isPowerChanged;
            longPrincess |= place.moveLength > 1;
        }
    }
    for (int kind = 1; kind <= kPieceKindCount; ++kind)
        EXPECT_TRUE(seen[static_cast<size_t>(kind)]) << kind;
    EXPECT_TRUE(hiding && armed && longPrincess && narrow);
}

}  // namespace
}  // namespace chess
