// chess-match-server: the match scene "GamePlay" without a window, one match per process.

#include <string>
#include <vector>

#include "app/chess-match-server/options.h"
#include "app/chess-match-server/server.h"

int main(int argc, char** argv) {
    using namespace chess::match_server;
    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help)
        return chess::options::PrintHelp(kProgram, OptionsHelp());
    if (!parsed.error.empty())
        return chess::options::Refuse(kProgram, parsed.error);
    return RunServer(parsed.options);
}
