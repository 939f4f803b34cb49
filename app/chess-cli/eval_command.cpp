// chess-cli eval POSITION COLOR: the AI's evaluation of the position from COLOR's view (W or B),
// in the units of the piece values.

#include <string>

#include "ai/search/evaluation.h"
#include "ai/search/search.h"
#include "app/chess-cli/commands.h"

namespace chess::cli {

int RunEval(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("eval"), 2))
        return *failed;
    Board board(context.gameData, Board::kNoTapsSeed);
    if (auto error = LoadPosition(board, context.arguments[0]))
        return Fail(*error);
    const std::string& color = context.arguments[1];
    if (color != "W" && color != "B")
        return Fail("eval: COLOR is W or B");
    const search::Evaluation evaluation(context.gameData.allPieceTypeParameters);
    const search::SearchPosition position =
        search::MakeSearchPosition(board.ToPosition(), evaluation);
    PrintLine(std::to_string(
        search::Searcher::PositionValue(position, color == "W" ? search::kWhite : search::kBlack)));
    return 0;
}

}  // namespace chess::cli
