// chess-cli legal POSITION ROW COL: the piece's legal places in list order.

#include "app/chess-cli/commands.h"
#include "board/board_queries.h"

namespace chess::cli {

int RunLegal(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("legal"), 3))
        return *failed;
    Board board(context.gameData, Board::kNoTapsSeed);
    if (auto error = LoadPosition(board, context.arguments[0]))
        return Fail(*error);
    const std::optional<int> row = ParseInt(context.arguments[1]);
    const std::optional<int> column = ParseInt(context.arguments[2]);
    // Both numbers are read before either is tested, so one message covers a bad ROW or COL.
    if (!row || !column)
        return Fail("legal: ROW and COL are whole numbers");
    // No value means the place is off the board. An empty list is a valid answer instead: nothing
    // is printed and the status is 0.
    const auto places = LegalPlacesText(board, *row, *column);
    if (!places)
        return Fail("legal: the place is off the board");
    for (const std::string& place : *places)
        PrintLine(place);
    return 0;
}

}  // namespace chess::cli
