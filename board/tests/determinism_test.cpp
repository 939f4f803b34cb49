// Two boards fed the same moves and randomParameters end identical: one plays the moves as
// the mover's client does, the other as an observer receives them from the server.

#include "board/perft.h"
#include "board_test_support.h"
#include "platform/random/random.h"

namespace chess::testing {
namespace {

using enum PieceType;

// Squads full of chance and special effects: MadKnights, Bombers, Missionaries, Spies,
// Assassins, Princesses, Princes and the two-leg kinds.
const std::vector<PieceType> kWhite = {MadKnight, Bomber, Missionary, Prince,
                                       King,      Spy,    Assassin,   Princess};
const std::vector<PieceType> kBlack = {General, Bomber,    Paratroopers, King,
                                       Prince,  MadKnight, Missionary,   Sergeant};

TEST(Determinism, SameMovesAndRandomParametersGiveTheSameBoard) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        GameData gameData;
        Board mover(gameData, seed);
        Board observer(gameData, seed);
        RecordingBoardView moverView;
        RecordingBoardView observerView;
        mover.SetView(&moverView);
        observer.SetView(&observerView);
        ASSERT_TRUE(mover.BothPlayersConnected(kWhite, kBlack, 8, 8, GameColor::White));
        ASSERT_TRUE(observer.BothPlayersConnected(kWhite, kBlack, 8, 8, GameColor::White));
        Random random(seed);
        GameColor side = GameColor::White;
        for (int ply = 0; ply < 120 && side != GameColor::Neither; ++ply) {
            std::vector<VirtualMove> moves;
            AppendVirtualMoves(mover, side, moves);
            if (moves.empty())
                break;
            const VirtualMove& move =
                moves[static_cast<size_t>(random.Range(0, static_cast<int>(moves.size())))];
            const int randomParameter = random.Range(0, 100);
            const int sn = move.startPlace->positionNumber, ss = move.startPlace->positionSymbol;
            const int tn = move.targetPlace->positionNumber, ts = move.targetPlace->positionSymbol;
            mover.SetTurnColor(Opposite(side));  // as the server's echo will say
            const MoveResult result = mover.MakeMove({{sn, ss}, {tn, ts}, randomParameter});
            observer.input().MakeObserverMove(Opposite(side),
                                              {{sn, ss}, {tn, ts}, randomParameter});
            ASSERT_TRUE(result.isPlayed);
            ASSERT_EQ(PositionText(mover), PositionText(observer)) << "seed " << seed;
            side = result.lostColor != GameColor::Neither ? GameColor::Neither : Opposite(side);
        }
        EXPECT_EQ(moverView.lines, observerView.lines) << "seed " << seed;
        EXPECT_EQ(moverView.colorOf, observerView.colorOf) << "seed " << seed;
    }
}

}  // namespace
}  // namespace chess::testing
