// chess-cli setup FORMAT WHITE BLACK: the position text after the set-up of two squads.

#include <vector>

#include "app/chess-cli/commands.h"
#include "board/board_queries.h"

namespace chess::cli {

namespace {

// Only these three spellings are accepted; "8X8" or "8 x 8" gives no format.
std::optional<BoardFormat> ParseFormat(std::string_view text) {
    if (text == "8x8")
        return BoardFormat::_8x8;
    if (text == "1x8")
        return BoardFormat::_1x8;
    if (text == "4x8")
        return BoardFormat::_4x8;
    return std::nullopt;
}

// A comma list of kind numbers, in board order; empty text is an empty squad.
std::optional<std::vector<PieceType>> ParseSquad(std::string_view text) {
    std::vector<PieceType> squad;
    if (text.empty())
        return squad;
    // Takes one item per round: "3,12" first yields 3 and leaves "12", then finds no comma, adds
    // 12 and returns. An empty item, as in "1,,2", is not a whole number and refuses the whole
    // list.
    for (;;) {
        const size_t comma = text.find(',');
        // Without a comma the count is npos, and substr then takes all the remaining text, so the
        // last item needs no case of its own.
        const std::optional<int> number = ParseInt(text.substr(0, comma));
        // The range is checked before the cast, so no number outside 1 to kPieceKindCount becomes
        // a PieceType.
        if (!number || *number < 1 || *number > kPieceKindCount)
            return std::nullopt;
        squad.push_back(static_cast<PieceType>(*number));
        if (comma == std::string_view::npos)
            return squad;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

int RunSetup(const Context& context) {
    if (auto failed = CheckArgumentCount(context, *FindCommand("setup"), 3))
        return *failed;
    const std::optional<BoardFormat> format = ParseFormat(context.arguments[0]);
    if (!format)
        return Fail("setup: FORMAT is 8x8, 1x8 or 4x8");
    // The board's dimensions come from the game data, not from the digits in FORMAT.
    const BoardFormatParameters* size =
        context.gameData.allBoardFormatParameters.boardFormatParameters.get(*format);
    if (!size)
        return Fail("setup: the game data has no such board format");
    const auto white = ParseSquad(context.arguments[1]);
    const auto black = ParseSquad(context.arguments[2]);
    // An empty squad passes here, since it is a present but empty list; whether a squad is long
    // enough is left to BothPlayersConnected.
    if (!white || !black)
        return Fail("setup: a squad is a comma list of kinds 1 to 35");
    Board board(context.gameData, Board::kNoTapsSeed);
    if (!board.BothPlayersConnected(*white, *black, size->boardNumbersCount,
                                    size->boardSymbolsCount, GameColor::White))
        return Fail("setup: a squad is shorter than the home row");
    board.SetTurnColor(GameColor::White);
    PrintLine(PositionText(board));
    return 0;
}

}  // namespace chess::cli
