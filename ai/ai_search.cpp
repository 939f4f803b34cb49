// The AI's evaluation and move list over the board itself, and its search, which runs the fast
// search over a compact copy of the board and names the moves by the board's places.

#include <algorithm>

#include "ai/ai.h"
#include "ai/squad.h"

namespace chess {

// Adds up the whole board afresh with the same weight tables as the search's Evaluation, seen from
// `color`: its own pieces count plus, the others minus, so swapping the color flips the sign.
// Without a board the value is 0.
int32_t AI::PositionValue(GameColor color) const {
    int32_t value = 0;
    if (!board_)
        return value;
    for (const Place& place : board_->Places()) {
        const Piece* piece = place.piece;
        if (!piece)
            continue;
        const int32_t v = PieceValue(gameData_.allPieceTypeParameters, piece->pieceType);
        // Both sides share one weight table by counting rows from their own side: a Black pawn on
        // row 1 stands on row 7 - 1 = 6 and gets the bonus 8, like a White pawn on row 6.
        const int r = search::RowFromOwnSide(place.positionNumber, piece->gameColor);
        const size_t row = static_cast<size_t>(r);
        const size_t column = static_cast<size_t>(place.positionSymbol);
        int32_t bonus = 0;
        // The pawn test comes first, so a pawn uses its own table whatever its value; other kinds
        // worth 40 or more get no bonus.
        if (piece->pieceType == PieceType::Pawn)
            bonus = search::kPawnWeights[row][column];
        else if (v < search::kPositionBonusValueLimit)
            bonus = search::kPieceWeights[row][column];
        value += piece->gameColor == color ? v + bonus : -(v + bonus);
    }
    return value;
}

// Collects three lists in one pass over the places and joins them at the end. DoRandomMove picks
// from the result; the searches below use the generator over the compact position instead.
std::vector<AI::Move> AI::GenerateLegalMoves(GameColor color) {
    std::vector<Move> captures, quiet, pawnQuiet;
    if (!board_)
        return captures;
    for (Place& place : board_->Places()) {
        Piece* piece = place.piece;
        if (!piece || piece->gameColor != color)
            continue;
        // The exclusion goes by kind alone, so it also holds when moves are generated for the
        // player's side.
        if (std::find(piecesNotForAI.begin(), piecesNotForAI.end(), piece->pieceType) !=
            piecesNotForAI.end())
            continue;
        for (Place* target : piece->GetLegalPlacesToMove(place)) {
            Move move;
            move.startPlace = &place;
            move.targetPlace = target;
            move.targetPiece = target->piece;
            if (target->piece)
                captures.push_back(move);
            else if (piece->pieceType == PieceType::Pawn)
                pawnQuiet.push_back(move);
            else
                quiet.push_back(move);
        }
    }
    captures.insert(captures.end(), quiet.begin(), quiet.end());
    captures.insert(captures.end(), pawnQuiet.begin(), pawnQuiet.end());
    return captures;
}

search::Evaluation AI::MakeEvaluation() const {
    return search::Evaluation(gameData_.allPieceTypeParameters);
}

uint64_t AI::ExcludedKinds() const {
    return search::ExcludedKindMask(piecesNotForAI);
}

// Needs board_ to be set; both ways into PrepareSearch check it first.
search::SearchPosition AI::Snapshot() const {
    return search::MakeSearchPosition(board_->ToPosition(), MakeEvaluation());
}

// Reads the target piece from the live board, so the result fits only while the board still shows
// the position that was searched.
AI::Move AI::ToBoardMove(search::Move move) {
    Move result;
    result.startPlace = &board_->PlaceAt(search::RowOf(move.from), search::ColumnOf(move.from));
    result.targetPlace = &board_->PlaceAt(search::RowOf(move.to), search::ColumnOf(move.to));
    result.targetPiece = result.targetPlace->piece;
    return result;
}

// Searches a local copy of the position, so the pieces on the board stay where they are. Without a
// board the caller's own lower bound comes back.
int32_t AI::AlphaBeta(int depth, int32_t alpha, int32_t beta, GameColor color) {
    if (!board_)
        return alpha;
    const search::Evaluation evaluation = MakeEvaluation();
    search::SearchPosition position = search::MakeSearchPosition(board_->ToPosition(), evaluation);
    search::Searcher searcher(evaluation, ExcludedKinds());
    const int32_t value =
        searcher.AlphaBeta(position, std::clamp(depth, 0, search::kMaxSearchDepth), alpha, beta,
                           search::SideOf(color));
    positionEvaluated_ += static_cast<int>(searcher.leaves());
    return value;
}

std::pair<int32_t, std::vector<AI::Move>> AI::SearchBestMoves(int searchDepth) {
    if (!board_)
        return {0, {}};
    const search::Evaluation evaluation = MakeEvaluation();
    search::SearchPosition position = search::MakeSearchPosition(board_->ToPosition(), evaluation);
    search::Searcher searcher(evaluation, ExcludedKinds());
    // The match's side to move takes precedence; the board's own is used only when no match is
    // attached.
    const GameColor side = match_ ? match_->turnColor() : board_->turnColor();
    const search::SearchResult found = searcher.SearchBestMoves(
        position, search::SideOf(side), std::clamp(searchDepth, 0, search::kMaxSearchDepth), rnd);
    positionEvaluated_ += static_cast<int>(searcher.leaves());
    std::vector<Move> moves;
    // The searcher names moves by square, so each tied best move is translated back to places of
    // the board.
    for (search::Move move : found.bestMoves)
        moves.push_back(ToBoardMove(move));
    return {found.score, moves};
}

int64_t AI::CountOfPossiblePositions(int depth, GameColor color) {
    if (!board_)
        return 0;
    const search::Evaluation evaluation = MakeEvaluation();
    search::SearchPosition position = search::MakeSearchPosition(board_->ToPosition(), evaluation);
    search::Searcher searcher(evaluation, ExcludedKinds());
    // A depth above kMaxSearchDepth is cut to it, and the count is then that of the shallower
    // tree.
    return searcher.CountPositions(position, std::min(depth, search::kMaxSearchDepth),
                                   search::SideOf(color));
}

}  // namespace chess
