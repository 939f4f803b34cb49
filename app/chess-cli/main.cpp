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
#include "platform/options/option_table.h"

namespace {

chess::options::Program MakeProgram() {
    std::string about =
        "The rules engine and the AI on the command line. Places are [row, column];\n"
        "POSITION is a position text in one argument.\n\nCommands:\n";
    for (const chess::cli::Command& command : chess::cli::Commands()) {
        about += "  " + std::string(command.name) + " " + std::string(command.arguments) +
                 "\n      " + std::string(command.summary) + "\n";
    }
    return {"chess-cli", "[--pieces FILE] [--log] COMMAND ARGUMENTS...", about};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace chess;
    const options::Program program = MakeProgram();
    std::string piecesFile;
    bool isLogging = false;
    options::OptionTable table;
    table.Add(
        {options::Text("pieces", "FILE", "a pieces table applied over the default one", piecesFile),
         options::Switch("log", "debug lines to standard error", isLogging)});
    const options::ArgumentsRead read = table.Parse({argv + 1, argv + argc}, options::Rest::Taken);
    if (read.help)
        return options::PrintHelp(program, table.Help());
    if (!read.error.empty())
        return options::Refuse(program, read.error);
    if (read.rest.empty())
        return options::Refuse(program, "a COMMAND is needed");
    const cli::Command* command = cli::FindCommand(read.rest.front());
    if (!command)
        return cli::Fail("unknown command " + read.rest.front() + " (see --help)");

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
    const std::vector<std::string> commandArguments(read.rest.begin() + 1, read.rest.end());
    return command->run(cli::Context{gameData, commandArguments});
}
