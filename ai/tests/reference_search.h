#pragma once
// The AI's search written line by line as the game describes it, over the board's own pieces
// and virtual moves: the oracle the fast search is compared with. It uses the AI's evaluation
// and move list over the board, so the comparison also covers those.

#include <cstdint>
#include <utility>
#include <vector>

#include "ai/ai.h"

namespace chess::testing {

class ReferenceSearch {
  public:
    explicit ReferenceSearch(AI& ai) : ai_(ai) {}

    int32_t AlphaBeta(int depth, int32_t alpha, int32_t beta, GameColor color) {
        if (depth == 0) {
            ++positionEvaluated;
            return ai_.PositionValue(color);
        }
        for (const AI::Move& move : ai_.GenerateLegalMoves(color)) {
            move.MakeVirtualMove();
            const int32_t s = -AlphaBeta(depth - 1, -beta, -alpha, Opposite(color));
            move.UnMakeVirtualMove();
            if (s >= beta)
                return beta;
            if (s > alpha)
                alpha = s;
        }
        return alpha;
    }

    // For searchDepth 1 and more.
    std::pair<int32_t, std::vector<AI::Move>> SearchBestMoves(int searchDepth,
                                                              GameColor turnColor) {
        const std::vector<AI::Move> moves = ai_.GenerateLegalMoves(turnColor);
        std::vector<AI::Move> best;
        int32_t bestScore = -2147483647;
        for (const AI::Move& move : moves) {
            move.MakeVirtualMove();
            const int32_t s =
                -AlphaBeta(searchDepth - 1, -2147483647, 2147483647, Opposite(turnColor));
            move.UnMakeVirtualMove();
            if (s > bestScore) {
                best.assign(1, move);
                bestScore = s;
            } else if (s == bestScore) {
                best.push_back(move);
            }
        }
        return {bestScore, best};
    }

    int64_t CountOfPossiblePositions(int depth, GameColor color) {
        const std::vector<AI::Move> moves = ai_.GenerateLegalMoves(color);
        if (depth == 1)
            return static_cast<int64_t>(moves.size());
        int64_t count = 0;
        for (const AI::Move& move : moves) {
            move.MakeVirtualMove();
            count += CountOfPossiblePositions(depth - 1, Opposite(color));
            move.UnMakeVirtualMove();
        }
        return count;
    }

    int64_t positionEvaluated = 0;

  private:
    AI& ai_;
};

}  // namespace chess::testing
