/*
 * Finds a side's best moves by negamax: the root makes a move, negates the value AlphaBeta returns
 * for the opponent and takes the move back. AlphaBeta recurses until one ply remains, where gains
 * are added to the running evaluation instead of making moves. Each recursion depth fills its own
 * Ply, so a parent's list survives its children's generation, while one scratch buffer serves
 * every depth. The position is changed in place, so each Make needs its Unmake before the next
 * move is tried.
 */
#include "ai/search/search.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace chess::search {

// The evaluation is kept by reference and must outlive the searcher. The key arrays start
// uninitialised, so only entries below a list's count may be read.
Searcher::Searcher(const Evaluation& evaluation, uint64_t excludedKinds)
    : evaluation_(evaluation),
      excludedKinds_(excludedKinds),
      scratch_(std::make_unique_for_overwrite<GenerationScratch>()) {
    plies_.reserve(kMaxSearchDepth + 1);
    for (int i = 0; i <= kMaxSearchDepth; ++i)
        plies_.push_back(std::make_unique_for_overwrite<Ply>());
}

int32_t Searcher::OnePlyAboveLeaves(const SearchPosition& position, int32_t alpha, int32_t beta,
                                    Side side) {
    // Each move's value is the side's evaluation after it: the current one plus the move's gain.
    const int32_t sign = side == kWhite ? 1 : -1;
    // The sums are 64-bit because a bound may be kInfinity: beta 2147483647 less a base of -50
    // does not fit in 32 bits.
    const int64_t base = int64_t{sign} * position.eval();
    const int64_t enough = int64_t{beta} - base;  // a gain this large fails high
    bool anyMove = false;
    int64_t bestGain = 0;
    uint64_t pieces = position.occupancy(side);
    while (pieces) {
        const Square from = FromIndex64(std::countr_zero(pieces));
        pieces &= pieces - 1;
        const Code mover = position.at(from);
        if ((excludedKinds_ >> KindOf(mover)) & 1)
            continue;
        const int32_t leaving = evaluation_.Term(mover, from);
        GeneratePieceMoves(position, from, [&](Square to) {
            const int64_t gain = MoveGain(position, mover, leaving, to, sign);
            if (!anyMove || gain > bestGain)
                bestGain = gain;
            anyMove = true;
            ++leaves_;
        });
        // Tested after each piece because the callback cannot stop the generator. The best gain
        // only rises, so the remaining pieces could not change the result.
        if (anyMove && bestGain >= enough)
            return beta;
    }
    if (!anyMove)
        return alpha;
    // The value is below beta here, so the cast fits. With base 30, best gain 15 and alpha 50, the
    // result is max(50, 45) = 50.
    return static_cast<int32_t>(std::max<int64_t>(alpha, base + bestGain));
}

void Searcher::OrderMoves(const SearchPosition& position, Side side, Ply& ply) const {
    // Best evaluation gain first: captures of valuable pieces, then positional gains.
    const int32_t sign = side == kWhite ? 1 : -1;
    MoveList& list = ply.list;
    for (int i = 0; i < list.count; ++i)
        ply.keys[i] = MoveGain(position, list.moves[i], sign);
    // Insertion sort, moving keys and moves together. The strict comparison keeps equal gains in
    // generation order: keys 10, 0, 10 become 10, 10, 0 with the first 10 still in front.
    for (int i = 1; i < list.count; ++i) {
        const Move m = list.moves[i];
        const int32_t key = ply.keys[i];
        int j = i - 1;
        while (j >= 0 && ply.keys[j] < key) {
            list.moves[j + 1] = list.moves[j];
            ply.keys[j + 1] = ply.keys[j];
            --j;
        }
        list.moves[j + 1] = m;
        ply.keys[j + 1] = key;
    }
}

int32_t Searcher::AlphaBeta(SearchPosition& position, int depth, int32_t alpha, int32_t beta,
                            Side side) {
    assert(depth >= 0 && depth <= kMaxSearchDepth);
    // Step 1. Leaves and the ply above them.
    if (depth == 0) {
        ++leaves_;
        return PositionValue(position, side);
    }
    if (depth == 1)
        return OnePlyAboveLeaves(position, alpha, beta, side);

    // Step 2. Generate and order the moves.
    Ply& ply = *plies_[depth];
    GenerateMoves(position, side, excludedKinds_, ply.list, *scratch_);
    OrderMoves(position, side, ply);

    // Step 3. Negamax with hard bounds.
    const Side other = Opposite(side);
    for (int i = 0; i < ply.list.count; ++i) {
        const Move m = ply.list.moves[i];
        Undo undo;
        position.Make(m, evaluation_, undo);
        // The opponent sees the window negated and swapped: [20, 50] becomes [-50, -20], and a
        // reply value of -35 raises alpha to 35. The lowest bound is -kInfinity, not the smallest
        // int32_t, so negating it cannot overflow.
        const int32_t s = -AlphaBeta(position, depth - 1, -beta, -alpha, other);
        position.Unmake(m, undo);
        if (s >= beta)
            return beta;
        if (s > alpha)
            alpha = s;
    }
    return alpha;
}

std::vector<Move> Searcher::LegalMoves(const SearchPosition& position, Side side) {
    // AlphaBeta and CountPositions return before using a Ply at depth 0, so this buffer is free
    // for the root, and the caller gets a copy.
    MoveList& list = plies_[0]->list;
    GenerateMoves(position, side, excludedKinds_, list, *scratch_);
    return std::vector<Move>(list.moves, list.moves + list.count);
}

SearchResult Searcher::SearchBestMoves(SearchPosition& position, Side side, int depth,
                                       Random& random) {
    assert(depth >= 0 && depth <= kMaxSearchDepth);
    SearchResult result;
    const std::vector<Move> moves = LegalMoves(position, side);

    // Step 1. Depth 0: a random score and a random move.
    if (depth == 0) {
        // The score is drawn before the move, so swapping the two would change the outcome for a
        // given random sequence. Without moves only the score is drawn.
        result.score = random.Range(0, 1000);
        if (!moves.empty())
            result.bestMoves.push_back(
                moves[static_cast<size_t>(random.Range(0, static_cast<int>(moves.size())))]);
        return result;
    }

    // Step 2. Search the likeliest best moves first, so that later moves fail low quickly.
    const int32_t sign = side == kWhite ? 1 : -1;
    // Indices are sorted rather than the moves, so that generation order can be restored for the
    // ties.
    std::vector<int> order(moves.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<int32_t> gains(moves.size());
    for (size_t i = 0; i < moves.size(); ++i)
        gains[i] = MoveGain(position, moves[i], sign);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return gains[a] > gains[b]; });

    // Step 3. Each move's exact value when it can reach the best score so far.
    int32_t bestScore = -kInfinity;
    std::vector<int> best;
    const Side other = Opposite(side);
    for (int index : order) {
        const Move m = moves[static_cast<size_t>(index)];
        // With a best of 40 the bound is 39: a move worth 40 returns 40 and ties, while one worth
        // 35 returns at most 39 and is dropped. A bound of 40 would let the worse move come back
        // as 40 and look tied.
        const int32_t alpha = bestScore == -kInfinity ? -kInfinity : bestScore - 1;
        Undo undo;
        position.Make(m, evaluation_, undo);
        const int32_t s = -AlphaBeta(position, depth - 1, -kInfinity, -alpha, other);
        position.Unmake(m, undo);
        if (s > bestScore) {
            bestScore = s;
            best.assign(1, index);
        } else if (s == bestScore) {
            // A move worth -kInfinity equals the starting score, so it is listed too while nothing
            // better is found.
            best.push_back(index);
        }
    }

    // Step 4. The tied moves in generation order.
    std::sort(best.begin(), best.end());
    result.score = bestScore;
    for (int index : best)
        result.bestMoves.push_back(moves[static_cast<size_t>(index)]);
    return result;
}

int64_t Searcher::CountPositions(SearchPosition& position, int depth, Side side) {
    assert(depth <= kMaxSearchDepth);
    // A line that ends early because a side has no moves adds 0, not 1, to the count.
    if (depth <= 0)
        return 1;
    if (depth == 1)
        return CountMoves(position, side, excludedKinds_);
    Ply& ply = *plies_[depth];
    GenerateMoves(position, side, excludedKinds_, ply.list, *scratch_);
    int64_t count = 0;
    const Side other = Opposite(side);
    for (int i = 0; i < ply.list.count; ++i) {
        const Move m = ply.list.moves[i];
        Undo undo;
        position.Make(m, evaluation_, undo);
        count += CountPositions(position, depth - 1, other);
        position.Unmake(m, undo);
    }
    return count;
}

}  // namespace chess::search
