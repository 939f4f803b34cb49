// chess-cli search POSITION DEPTH: the AI's search for the side to move: "score N", then every
// best root move as "[sr, sc] -> [tr, tc]", in generation order. Depth 0 is the AI's random
// move with its random score.

#include <string>

#include "ai/search/evaluation.h"
#include "ai/search/search.h"
#include "app/chess-cli/commands.h"
#include "board/position_text.h"

namespace chess::cli {

namespace {
// Deeper searches of crowded positions take longer than a command line should.
constexpr int kMaxSearchCommandDepth = 8;
}  // namespace

int RunSearch(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("search"), 2))
        return *failed;
    Board board(context.gameData, Board::kNoTapsSeed);
    if (auto error = LoadPosition(board, context.arguments[0]))
        return Fail(*error);
    const std::optional<int> depth = ParseInt(context.arguments[1]);
    if (!depth || *depth < 0 || *depth > kMaxSearchCommandDepth)
        return Fail("search: DEPTH is from 0 to 8");
    const Position written = board.ToPosition();
    const search::Evaluation evaluation(context.gameData.allPieceTypeParameters);
    search::SearchPosition position = search::MakeSearchPosition(written, evaluation);
    search::Searcher searcher(evaluation, 0);
    Random random(TickSeed16());
    const search::SearchResult result =
        searcher.SearchBestMoves(position, search::SideOf(written.turnColor), *depth, random);
    PrintLine("score " + std::to_string(result.score));
    for (const search::Move move : result.bestMoves)
        PrintLine(FormatPlace(search::RowOf(move.from), search::ColumnOf(move.from)) + " -> " +
                  FormatPlace(search::RowOf(move.to), search::ColumnOf(move.to)));
    return 0;
}

}  // namespace chess::cli
