#include "app/chess-cli/cli.h"

#include <charconv>
#include <cstdio>

#include "board/board_queries.h"

namespace chess::cli {

int Fail(std::string_view message) {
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
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::string> LoadPosition(Board& board, std::string_view text) {
    return LoadPositionText(board, text);
}

void PrintLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace chess::cli
