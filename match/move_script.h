#pragma once
// A headless client's scripted moves: one move a line, "SR SC TR TC [RANDOM]" (start row and
// column, target row and column, and optionally the move's randomParameter), with '#' starting
// a comment and blank lines allowed. Places are checked against the largest board (8 rows of 8
// places) and RANDOM against 0..99 here; whether a move is legal is the board's business when
// the move's turn comes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/move.h"

namespace chess {

struct ScriptedMove {
    int line = 0;  // in the script, from 1
    PlaceAddress start;
    PlaceAddress target;
    std::optional<int> randomParameter;  // empty: a fresh one, as for a player's move
};

struct MoveScriptParse {
    std::vector<ScriptedMove> moves;
    // Empty when the script was accepted; else why not ("line N: ..." for a line at fault).
    std::string error;
};

MoveScriptParse ParseMoveScript(std::string_view text);
// Reads and parses a script file; a file that cannot be read is refused too.
MoveScriptParse LoadMoveScript(const std::string& path);

}  // namespace chess
