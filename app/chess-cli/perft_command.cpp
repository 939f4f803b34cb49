// chess-cli perft POSITION DEPTH: the count of move sequences of DEPTH plies from the side to
// move, with virtual moves. Counted by the AI's fast search, which the AI's tests prove equal to
// the count over the board's pieces (board/perft.h).

#include <string>

#include "ai/search/search.h"
#include "app/chess-cli/commands.h"

namespace chess::cli {

namespace {
constexpr int kMaxDepth = 12;
}

int RunPerft(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("perft"), 2))
        return *failed;
    Board board(context.gameData, Board::kNoTapsSeed);
    if (auto error = LoadPosition(board, context.arguments[0]))
        return Fail(*error);
    const std::optional<int> depth = ParseInt(context.arguments[1]);
    if (!depth || *depth < 1 || *depth > kMaxDepth)
        return Fail("perft: DEPTH is from 1 to 12");
    const search::Evaluation evaluation(context.gameData.allPieceTypeParameters);
    search::SearchPosition position = search::MakeSearchPosition(board.ToPosition(), evaluation);
    PrintLine(
        std::to_string(search::Searcher(evaluation, 0)
                           .CountPositions(position, *depth, search::SideOf(board.turnColor()))));
    return 0;
}

}  // namespace chess::cli
