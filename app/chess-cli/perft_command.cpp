// chess-cli perft POSITION DEPTH: the count of move sequences of DEPTH plies from the side to
// move, over the board's pieces with virtual moves.

#include <string>

#include "app/chess-cli/commands.h"
#include "board/perft.h"

namespace chess::cli {

namespace {
constexpr int kMaxDepth = 12;
}

int RunPerft(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("perft"), 2))
        return *failed;
    Board board(context.gameData);
    if (auto error = LoadPosition(board, context.arguments[0]))
        return Fail(*error);
    const std::optional<int> depth = ParseInt(context.arguments[1]);
    if (!depth || *depth < 1 || *depth > kMaxDepth)
        return Fail("perft: DEPTH is from 1 to 12");
    PrintLine(std::to_string(CountOfPossiblePositions(board, *depth, board.turnColor())));
    return 0;
}

}  // namespace chess::cli
