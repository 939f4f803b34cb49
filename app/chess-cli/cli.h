#pragma once
// What every chess-cli command gets and the helpers they share. A command reads its arguments,
// prints its answer to standard output and answers the exit status; a failure is one line on
// standard error and status 2.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board/board.h"
#include "data/game_data.h"

namespace chess::cli {

struct Context {
    const GameData& gameData;                // assets and balance tables, piece values included
    std::span<const std::string> arguments;  // the command's own, after its name
};

using Run = int (*)(const Context& context);

struct Command {
    std::string_view name;
    std::string_view arguments;  // for the usage text
    std::string_view summary;
    Run run;
};

// Prints "chess-cli: " and the message to standard error; answers 2.
int Fail(std::string_view message);
// Fails with the command's usage unless it got exactly `count` arguments.
std::optional<int> CheckArgumentCount(const Context& context, const Command& command, size_t count);
// A whole decimal integer, or nothing.
std::optional<int> ParseInt(std::string_view text);
// Loads a position text onto the board; the message when it is not one.
std::optional<std::string> LoadPosition(Board& board, std::string_view text);
void PrintLine(std::string_view line);

}  // namespace chess::cli
