#pragma once
// The board's answers as text, the way the command line prints them and the tests read them:
// load a position text, list a piece's legal places, play a move and report it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"

namespace chess {

// Loads a position text; the parse error when it is not one.
std::optional<std::string> LoadPositionText(Board& board, std::string_view text);
std::string PositionText(const Board& board);

// The legal places of the piece on [row, column] in list order, duplicates kept, one "[r, c]"
// each; none for an empty place. An empty optional when the place is off the board.
std::optional<std::vector<std::string>> LegalPlacesText(Board& board, int row, int column);

// Plays a move as a client plays an echoed move and reports it in four lines: the new position
// text with the side to move flipped, "target [r, c]", "powerChanged true|false" and
// "lost W|B|none". An empty optional when the start is off the board or empty, the target is
// off the board or randomParameter is outside 0..99.
std::optional<std::vector<std::string>> PlayMoveText(Board& board, const BoardMove& move);

}  // namespace chess
