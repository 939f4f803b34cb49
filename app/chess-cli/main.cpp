// chess-cli: the rules engine and the AI on the command line.
//   chess-cli [--pieces FILE] [--log] COMMAND ARGUMENTS...
// The piece values come from the default balance tables; --pieces FILE applies another pieces
// table over them. Debug lines go nowhere unless --log sends them to standard error.

#include <cstdio>
#include <string>
#include <vector>

#include "app/chess-cli/commands.h"
#include "data/default_balance.h"
#include "data/game_data_loader.h"
#include "platform/log/log.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fputs(
        "usage: chess-cli [--pieces FILE] [--log] COMMAND ARGUMENTS...\n"
        "The rules engine and the AI on the command line. Places are [row, column];\n"
        "POSITION is a position text in one argument.\n\nCommands:\n",
        to);
    for (const chess::cli::Command& command : chess::cli::Commands())
        std::fprintf(to, "  %.*s %.*s\n      %.*s\n", static_cast<int>(command.name.size()),
                     command.name.data(), static_cast<int>(command.arguments.size()),
                     command.arguments.data(), static_cast<int>(command.summary.size()),
                     command.summary.data());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string piecesFile;
    bool isLogging = false;
    size_t next = 0;
    for (; next < arguments.size(); ++next) {
        const std::string& option = arguments[next];
        if (option == "--help" || option == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (option == "--log") {
            isLogging = true;
        } else if (option == "--pieces") {
            if (++next == arguments.size())
                return cli::Fail("--pieces needs a FILE");
            piecesFile = arguments[next];
        } else {
            break;
        }
    }
    if (next == arguments.size()) {
        PrintUsage(stderr);
        return 2;
    }
    const cli::Command* command = cli::FindCommand(arguments[next]);
    if (!command)
        return cli::Fail("unknown command " + arguments[next] + " (see --help)");

    log::SetSink(isLogging ? log::Sink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    })
                           : log::Sink([](std::string_view) {}));
    static GameData gameData;  // one instance for the run, as everywhere
    LoadGameDataOrExit(gameData);
    if (!piecesFile.empty()) {
        if (auto error = ApplyPiecesTableFile(piecesFile, gameData.allPieceTypeParameters))
            return cli::Fail(*error);
    }
    const std::vector<std::string> commandArguments(arguments.begin() + next + 1, arguments.end());
    return command->run(cli::Context{gameData, commandArguments});
}
