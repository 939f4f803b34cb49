/*
 * Wraps a Board in text: a position is parsed and set up, then listed or played on, and the
 * answers are formatted again. The functions keep nothing themselves, so successive calls build on
 * the state of the board passed in.
 */
#include "board/board_queries.h"

#include "board/position_text.h"

namespace chess {

// An empty optional means success here, while in the two functions below it means a refusal.
std::optional<std::string> LoadPositionText(Board& board, std::string_view text) {
    PositionParse parse = ParsePositionText(text);
    if (!parse.position)
        return parse.error;
    if (!board.LoadPosition(*parse.position))
        return std::string("position: cannot be set up");
    return std::nullopt;
}

std::string PositionText(const Board& board) {
    return FormatPositionText(board.ToPosition());
}

std::optional<std::vector<std::string>> LegalPlacesText(Board& board, int row, int column) {
    Place* place = board.FindPlace(row, column);
    if (!place)
        return std::nullopt;
    std::vector<std::string> lines;
    if (!place->piece)
        return lines;
    for (const Place* legal : place->piece->GetLegalPlacesToMove(*place))
        lines.push_back(FormatPlace(legal->positionNumber, legal->positionSymbol));
    return lines;
}

std::optional<std::vector<std::string>> PlayMoveText(Board& board, const BoardMove& move) {
    const Place* start = board.FindPlace(move.start);
    // Refused here because MakeMove would not play such a move and would leave targetPlace null,
    // which the report dereferences.
    if (!start || !start->piece || !board.FindPlace(move.target) ||
        !IsRandomParameterInRange(move.randomParameter))
        return std::nullopt;
    // Read before the move, which may set turnColor to Neither when a King falls.
    const GameColor next = Opposite(board.turnColor());
    const MoveResult result = board.MakeMove(move);
    Position position = board.ToPosition();
    // Only the reported copy gets the flipped side; the board's own turnColor is not written here.
    position.turnColor = next == GameColor::Neither ? GameColor::White : next;
    const char* lost = result.lostColor == GameColor::White   ? "W"
                       : result.lostColor == GameColor::Black ? "B"
                                                              : "none";
    return std::vector<std::string>{
        FormatPositionText(position),
        "target " +
            FormatPlace(result.targetPlace->positionNumber, result.targetPlace->positionSymbol),
        std::string("powerChanged ") + (result.isPowerChanged ? "true" : "false"),
        std::string("lost ") + lost};
}

}  // namespace chess
