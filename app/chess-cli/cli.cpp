/*
 * Gives the commands their common steps for reading arguments and printing answers.
 * CheckArgumentCount and LoadPosition return something only on failure, an exit status or a
 * message for Fail, while ParseInt returns nothing on failure, so callers test them in opposite
 * ways.
 */
#include "app/chess-cli/cli.h"

#include <cstdio>
#include <limits>

#include "board/board_queries.h"
#include "platform/options/option_table.h"

namespace chess::cli {

int Fail(std::string_view message) {
    // A string_view need not end in a zero byte, so its length goes along as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "chess-cli: %.*s\n", static_cast<int>(message.size()), message.data());
    return 2;
}

std::optional<int> CheckArgumentCount(const Context& context, const Command& command,
                                      size_t count) {
    if (context.arguments.size() == count)
        return std::nullopt;
    std::string usage = "usage: chess-cli ";
    usage += command.name;
    usage += ' ';
    usage += command.arguments;
    return Fail(usage);
}

std::optional<int> ParseInt(std::string_view text) {
    const auto value = options::ParseNumber(text, std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max());
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<std::string> LoadPosition(Board& board, std::string_view text) {
    return LoadPositionText(board, text);
}

void PrintLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace chess::cli
