// The AI with the game's own data: the balanced squads of the shipped tables, and the fast
// search against the plain one on positions reached by playing games (promotions,
// conversions, blasts, successions, hiding Spies and armed Assassins arise as they do in play).

#include <gtest/gtest.h>

#include <memory>

#include "ai/ai.h"
#include "ai/squad.h"
#include "ai/tests/fake_match.h"
#include "ai/tests/reference_search.h"
#include "board/position_text.h"
#include "data/assets_path.h"
#include "data/default_balance.h"
#include "data/game_data_loader.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

using P = PieceType;

// Loads the shipped game data, applies the default balance tables to it, and only then builds the
// AI, so both tests work with the game's real piece values. A fatal failure in SetUp keeps the
// test body from running, so ai is set wherever a body uses it. Members are destroyed in reverse
// order, which ends the AI before the data, scheduler and pool it was built with.
class PlayedGames : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto loaded = LoadGameData(AssetsDirectory(), data);
        ASSERT_FALSE(loaded) << *loaded;
        const auto balanced = ApplyDefaultBalanceTables(AssetsDirectory(), data);
        ASSERT_FALSE(balanced) << *balanced;
        ai = std::make_unique<AI>(data, scheduler, pool, 9);
    }
    std::string Text() const { return FormatPositionText(board.ToPosition()); }

    GameData data;
    ManualClock clock;
    Scheduler scheduler{clock};
    TaskPool pool{1};
    Board board{data, Board::kNoTapsSeed};
    testing::FakeMatch match;
    std::unique_ptr<AI> ai;
};

TEST_F(PlayedGames, ShippedTablesBalanceEverySquadInsideTheBand) {
    for (int k = 1; k <= 7; ++k) {
        for (uint64_t draw = 0; draw < 30; ++draw) {
            // k stays below 13, so every pair of k and draw gets its own seed: k = 7 with draw 0
            // gives 7, k = 1 with draw 1 gives 14.
            ai->rnd = Random(draw * 13 + static_cast<uint64_t>(k));
            // The number of Dragons sets how many standard pieces are replaced; the replacements
            // themselves are drawn from the candidate kinds.
            const std::vector<PieceType> stock(static_cast<size_t>(k), P::Dragon);
            const AISquadResult result =
                BuildAISquad({data.allPieceTypeParameters, ai->standartStock(), ai->piecesNotForAI,
                              [draw] { return draw; }},
                             stock, ai->rnd);
            ASSERT_FALSE(result.balancingCut) << "k " << k;
            EXPECT_EQ(result.squad.size(), 8u);
            EXPECT_EQ(std::count(result.squad.begin(), result.squad.end(), P::King), 1);
        }
    }
}

TEST_F(PlayedGames, FastAndPlainSearchAgreeAlongRandomGames) {
    const std::vector<std::vector<PieceType>> squads = {
        {P::Rook, P::Knight, P::Bishop, P::Queen, P::King, P::Bishop, P::Knight, P::Rook},
        {P::Missionary, P::Bomber, P::Assassin, P::Spy, P::King, P::Prince, P::Princess, P::Miner},
        {P::General, P::Officer, P::Sergeant, P::Paratroopers, P::King, P::MadKnight, P::Cannon,
         P::Spartan},
        {P::Diplomat, P::Briber, P::Bow, P::Crossbow, P::King, P::ExtraKing, P::Dragon, P::Griffin},
    };
    log::LogCapture quiet;  // the set-up lines of the boards
    Random random(4242);
    const search::Evaluation evaluation(data.allPieceTypeParameters);
    int compared = 0;
    for (int game = 0; game < 12; ++game) {
        const auto& white = squads[static_cast<size_t>(game % 4)];
        // The offset from White's squad is 1 + game / 4, so it runs through 1, 2 and 3 and a squad
        // never meets itself. Game 0 pairs squads 0 and 1, game 4 pairs 0 and 2, game 8 pairs 0
        // and 3; the 12 games cover each ordered pair of different squads once.
        const auto& black = squads[static_cast<size_t>((game / 4 + game + 1) % 4)];
        ASSERT_TRUE(board.BothPlayersConnected(white, black, 8, 8, GameColor::Black));
        GameColor turn = GameColor::White;
        for (int ply = 0; ply < 40; ++ply) {
            board.SetTurnColor(turn);
            match.turn = turn;
            ai->Initialize(board, match);
            // The fast Searcher below gets an exclusion mask of 0, so the AI must leave out no
            // kind either, or the two move lists would differ in length.
            ai->piecesNotForAI = {};
            search::SearchPosition position =
                search::MakeSearchPosition(board.ToPosition(), evaluation);
            search::Searcher fast(evaluation, 0);
            std::vector<AI::Move> moves = ai->GenerateLegalMoves(turn);
            std::vector<search::Move> fastMoves = fast.LegalMoves(position, search::SideOf(turn));
            ASSERT_EQ(moves.size(), fastMoves.size()) << Text();
            // Comparing index by index also fixes the order of the moves, on which the order of
            // equally good root moves depends.
            for (size_t i = 0; i < moves.size(); ++i) {
                ASSERT_EQ(moves[i].startPlace->positionNumber, search::RowOf(fastMoves[i].from));
                ASSERT_EQ(moves[i].startPlace->positionSymbol, search::ColumnOf(fastMoves[i].from));
                ASSERT_EQ(moves[i].targetPlace->positionNumber, search::RowOf(fastMoves[i].to));
                ASSERT_EQ(moves[i].targetPlace->positionSymbol, search::ColumnOf(fastMoves[i].to));
            }
            if (ply % 3 == 0) {
                // Plies 0, 9, 18, 27 and 36 are searched to depth 3 and the other multiples of
                // three to depth 2, since the plain search visits far more positions with each
                // extra ply.
                const int depth = ply % 9 == 0 ? 3 : 2;
                testing::ReferenceSearch reference(*ai);
                const auto [expectedScore, expectedMoves] = reference.SearchBestMoves(depth, turn);
                const auto [score, best] = ai->SearchBestMoves(depth);
                ASSERT_EQ(score, expectedScore) << Text() << " depth " << depth;
                ASSERT_EQ(best.size(), expectedMoves.size()) << Text() << " depth " << depth;
                for (size_t i = 0; i < best.size(); ++i) {
                    ASSERT_EQ(best[i].startPlace, expectedMoves[i].startPlace);
                    ASSERT_EQ(best[i].targetPlace, expectedMoves[i].targetPlace);
                }
                ++compared;
            }
            // The check stands after the comparisons, so a position without moves is still
            // compared before the game ends.
            if (moves.empty())
                break;
            // Indexing with this draw relies on Range leaving out its upper bound.
            const AI::Move& move =
                moves[static_cast<size_t>(random.Range(0, static_cast<int>(moves.size())))];
            const MoveResult result = board.MakeMove(
                {move.startPlace->address(), move.targetPlace->address(), random.Range(0, 100)});
            ASSERT_TRUE(result.isPlayed);
            if (result.lostColor != GameColor::Neither)
                break;
            turn = Opposite(turn);
        }
    }
    // A game that lasts all 40 plies adds 14 comparisons, so 12 full games would give 168. The
    // lower bound leaves room for games that end early but fails if most comparisons drop out.
    EXPECT_GT(compared, 60);
}

}  // namespace
}  // namespace chess
