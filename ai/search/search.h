#pragma once
// The fast search: negamax alpha-beta with hard bounds over the compact position, returning the
// same root score and the same list of best root moves (in generation order) as the plain
// search over the board's virtual moves, for every position and depth.
//
// Why the results agree although this search visits fewer nodes: a hard-bound alpha-beta node
// returns its exact negamax value clamped to its window (a side without moves is worth the
// lowest bound), whatever the move order. So inner nodes may order their moves as they like, a
// node one ply above the leaves may take the best evaluation gain without making the moves, and
// the root may search each move with the window just below the best score so far: a move that
// fails low there is worse than the best and cannot join the list, and every move that reaches
// the best score gets its exact value.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/search/evaluation.h"
#include "ai/search/move_generation.h"
#include "ai/search/search_position.h"
#include "platform/random/random.h"

namespace chess::search {

inline constexpr int32_t kInfinity = 2147483647;
// Deeper searches and counts are refused (the game searches at most 4 plies).
inline constexpr int kMaxSearchDepth = 24;

struct SearchResult {
    int32_t score = 0;
    std::vector<Move> bestMoves;  // in generation order
};

class Searcher {
  public:
    // `excludedKinds` (see ExcludedKindMask) are never moved.
    Searcher(const Evaluation& evaluation, uint64_t excludedKinds);

    // The evaluation of `side`: White's view or its negative.
    static int32_t PositionValue(const SearchPosition& position, Side side) {
        return side == kWhite ? position.eval() : -position.eval();
    }

    // The negamax value of `side` to move, `depth` plies deep, clamped to [alpha, beta] (depth 0:
    // the evaluation itself). The position is left as it was.
    int32_t AlphaBeta(SearchPosition& position, int depth, int32_t alpha, int32_t beta, Side side);

    // Every root move searched with the full window: the best score and all moves reaching it.
    // Depth 0 draws a random score from 0 to 999 and one random move.
    SearchResult SearchBestMoves(SearchPosition& position, Side side, int depth, Random& random);

    // The number of move sequences `depth` plies long (1 for depth 0).
    int64_t CountPositions(SearchPosition& position, int depth, Side side);

    // The moves of `side` in the order of the plain generator.
    std::vector<Move> LegalMoves(const SearchPosition& position, Side side);

    // Evaluations at the leaves since the last reset (one per move one ply above the leaves).
    int64_t leaves() const { return leaves_; }
    void ResetLeaves() { leaves_ = 0; }

  private:
    struct Ply {
        MoveList list;
        int32_t keys[MoveList::kCapacity];
    };

    int32_t OnePlyAboveLeaves(const SearchPosition& position, int32_t alpha, int32_t beta,
                              Side side);
    // What a move of `mover` to `to` changes in its side's evaluation (sign: +1 for White, -1
    // for Black): its term on the target less `leaving`, its term where it stood, less the term
    // of the piece it takes. The caller passes `leaving` so a loop over one mover reads it once.
    int32_t MoveGain(const SearchPosition& position, Code mover, int32_t leaving, Square to,
                     int32_t sign) const {
        return sign *
               (evaluation_.Term(mover, to) - leaving - evaluation_.Term(position.at(to), to));
    }
    int32_t MoveGain(const SearchPosition& position, Move move, int32_t sign) const {
        const Code mover = position.at(move.from);
        return MoveGain(position, mover, evaluation_.Term(mover, move.from), move.to, sign);
    }
    void OrderMoves(const SearchPosition& position, Side side, Ply& ply) const;

    const Evaluation& evaluation_;
    uint64_t excludedKinds_;
    std::vector<std::unique_ptr<Ply>> plies_;  // one per remaining depth, made once
    std::unique_ptr<GenerationScratch> scratch_;
    int64_t leaves_ = 0;
};

}  // namespace chess::search
