// Games of random squads and random legal moves: after every move the board is consistent
// (every piece not removed on exactly one place, no removed piece on a place, a side without
// kings has lost), its position text reads back to the same board, and the virtual moves of a
// count leave it as it was. The board's check itself catches a corrupted board.

#include <functional>
#include <set>

#include "board/perft.h"
#include "board_test_support.h"
#include "platform/random/random.h"

namespace chess::testing {
namespace {

// Draws eight kinds, with the upper bound of Range excluded, for one home row of eight columns.
std::vector<PieceType> RandomSquad(Random& random) {
    std::vector<PieceType> squad;
    for (int i = 0; i < 8; ++i)
        squad.push_back(static_cast<PieceType>(random.Range(1, kPieceKindCount + 1)));
    // Overwrites one entry after the draw, so each squad has at least one King whatever was drawn.
    // Without it a side could start with none.
    squad[static_cast<size_t>(random.Range(0, 8))] = PieceType::King;
    return squad;
}

// The seed feeds the board as well as the squads and the choice of moves, so the seed and ply in a
// failure message are enough to replay the game. A game ends after 150 plies, when the turn
// belongs to Neither, or when the side to move has no moves.
TEST(RandomGames, BoardStaysConsistent) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Random random(seed);
        GameData gameData;
        Board board(gameData, seed);
        ASSERT_TRUE(board.BothPlayersConnected(RandomSquad(random), RandomSquad(random), 8, 8,
                                               GameColor::White));
        GameColor side = GameColor::White;
        for (int ply = 0; ply < 150 && side != GameColor::Neither; ++ply) {
            std::vector<VirtualMove> moves;
            AppendVirtualMoves(board, side, moves);
            if (moves.empty())
                break;
            const std::string before = PositionText(board);
            // Two plies nest one virtual move inside another, so a wrong order of unmaking would
            // show up in the text compared next.
            CountOfPossiblePositions(board, 2, side);
            ASSERT_EQ(PositionText(board), before) << "seed " << seed;
            const VirtualMove& move =
                moves[static_cast<size_t>(random.Range(0, static_cast<int>(moves.size())))];
            // The turn passes on before the move is made, so a change that the move itself makes
            // to the turn is not overwritten. The loop reads the turn back from the board at its
            // end.
            board.SetTurnColor(Opposite(side));
            // Counted before the move, as the check needs to know which side had kings that the
            // move may have taken.
            const Board::KingCounts kings = board.CountKings();
            const MoveResult result = board.MakeMove(
                {move.startPlace->address(), move.targetPlace->address(), random.Range(0, 100)});
            ASSERT_TRUE(result.isPlayed);
            ASSERT_EQ(board.CheckConsistency(kings), "") << "seed " << seed << " ply " << ply;
            const std::string text = PositionText(board);
            Board reread(gameData, Board::kNoTapsSeed);
            // LoadPositionText returns an error text, so nullopt means that the text was accepted.
            ASSERT_EQ(LoadPositionText(reread, text), std::nullopt) << text;
            EXPECT_EQ(PositionText(reread), text);
            side = board.turnColor();
        }
    }
}

// Damages a newly built board in one way per case and expects exactly the matching message. The
// first case changes nothing and expects an empty text, which shows that the other messages come
// from the damage.
TEST(RandomGames, TheConsistencyCheckFindsACorruptedBoard) {
    GameData gameData;
    const std::vector<PieceType> squad(8, PieceType::King);
    struct Case {
        const char* what;
        std::function<void(Board&)> corrupt;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Board&) {}, ""},
        {"a piece on two places", [](Board& b) { b.PlaceAt(3, 3).piece = b.PlaceAt(1, 3).piece; },
         "a piece stands on two places, one of them [3, 3]"},
        {"a piece on no place", [](Board& b) { b.PlaceAt(1, 3).piece = nullptr; },
         "a piece that was not removed stands on no place"},
        {"a removed piece on a place",
         [](Board& b) {
             // The pointer is fetched before the removal, while the place still leads to the pawn,
             // and is then put on the empty place [4, 4].
             Piece* pawn = b.PlaceAt(1, 3).piece;
             b.RemovePieceAtOnce(*pawn);
             b.PlaceAt(4, 4).piece = pawn;
         },
         "a removed piece stands on [4, 4]"},
        {"a wrong address", [](Board& b) { b.PlaceAt(2, 5).positionSymbol = 6; },
         "the place at [2, 6] does not know its board or address"},
        {"a side without kings that plays on",
         [](Board& b) {
             b.SetKingsShouldExecuteOnRemove(false);  // their removal goes unseen
             for (int column = 0; column < 8; ++column)
                 b.RemovePieceAtOnce(*b.PlaceAt(0, column).piece);
         },
         "White lost its last king but plays on"},
    };
    for (const Case& c : cases) {
        Board board(gameData, Board::kNoTapsSeed);
        ASSERT_TRUE(board.BothPlayersConnected(squad, squad, 8, 8, GameColor::White));
        // Taken before the damage: in the last case all eight White kings go, and just this
        // earlier count shows that White had any.
        const Board::KingCounts kings = board.CountKings();
        EXPECT_EQ(kings.white, 8);
        EXPECT_EQ(kings.black, 8);
        c.corrupt(board);
        EXPECT_EQ(board.CheckConsistency(kings), c.problem) << c.what;
    }
}

}  // namespace
}  // namespace chess::testing
