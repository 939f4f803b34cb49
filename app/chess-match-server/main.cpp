// chess-match-server: the match scene "GamePlay" without a window, one match per process.

#include <cstdio>
#include <string>
#include <vector>

#include "app/chess-match-server/options.h"
#include "app/chess-match-server/server.h"

int main(int argc, char** argv) {
    using namespace chess::match_server;
    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "chess-match-server: %s\n%s", parsed.error.c_str(), kUsage);
        return 2;
    }
    return RunServer(parsed.options);
}
