// chess-cli move POSITION SR SC TR TC RANDOM: plays a move as a client plays an echoed move
// and reports the new position, the place reached, the power change and a lost side.

#include "app/chess-cli/commands.h"
#include "board/board_queries.h"

namespace chess::cli {

int RunMove(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("move"), 6))
        return *failed;
    Board board(context.gameData, Board::kNoTapsSeed);
    if (auto error = LoadPosition(board, context.arguments[0]))
        return Fail(*error);
    int numbers[5];
    for (size_t i = 0; i < 5; ++i) {
        const std::optional<int> number = ParseInt(context.arguments[i + 1]);
        if (!number)
            return Fail("move: SR SC TR TC RANDOM are whole numbers");
        numbers[i] = *number;
    }
    const Place* start = board.FindPlace(numbers[0], numbers[1]);
    if (!start)
        return Fail("move: the start place is off the board");
    if (!start->piece)
        return Fail("move: no piece on the start place");
    if (!board.FindPlace(numbers[2], numbers[3]))
        return Fail("move: the target is off the board");
    if (!IsRandomParameterInRange(numbers[4]))
        return Fail("move: RANDOM is from 0 to 99");
    const auto lines =
        PlayMoveText(board, {{numbers[0], numbers[1]}, {numbers[2], numbers[3]}, numbers[4]});
    if (!lines)
        return Fail("move: the move cannot be played");
    for (const std::string& line : *lines)
        PrintLine(line);
    return 0;
}

}  // namespace chess::cli
