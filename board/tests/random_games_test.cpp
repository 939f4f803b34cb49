// Games of random squads and random legal moves: after every move the board is consistent
// (each piece on at most one place, no removed piece on a place), its position text reads
// back to the same board, and the virtual moves of a count leave it as it was.

#include <set>

#include "board/perft.h"
#include "board_test_support.h"
#include "platform/random/random.h"

namespace chess::testing {
namespace {

std::vector<PieceType> RandomSquad(Random& random) {
    std::vector<PieceType> squad;
    for (int i = 0; i < 8; ++i)
        squad.push_back(static_cast<PieceType>(random.Range(1, kPieceKindCount + 1)));
    squad[static_cast<size_t>(random.Range(0, 8))] = PieceType::King;
    return squad;
}

void ExpectConsistent(Board& board) {
    std::set<const Piece*> seen;
    for (const Place& place : board.Places()) {
        if (!place.piece)
            continue;
        EXPECT_FALSE(place.piece->IsRemoved())
            << FormatPlace(place.positionNumber, place.positionSymbol);
        EXPECT_TRUE(seen.insert(place.piece).second) << "a piece on two places";
    }
}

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
            CountOfPossiblePositions(board, 2, side);
            ASSERT_EQ(PositionText(board), before) << "seed " << seed;
            const VirtualMove& move =
                moves[static_cast<size_t>(random.Range(0, static_cast<int>(moves.size())))];
            board.SetTurnColor(Opposite(side));
            const MoveResult result = board.MakeMove(
                {move.startPlace->address(), move.targetPlace->address(), random.Range(0, 100)});
            ASSERT_TRUE(result.isPlayed);
            ExpectConsistent(board);
            const std::string text = PositionText(board);
            Board reread(gameData, Board::kNoTapsSeed);
            ASSERT_EQ(LoadPositionText(reread, text), std::nullopt) << text;
            EXPECT_EQ(PositionText(reread), text);
            side = board.turnColor();
        }
    }
}

}  // namespace
}  // namespace chess::testing
