// chess-bot: a headless client of a match server, for end-to-end and load tests.

#include <cstdio>
#include <string>
#include <vector>

#include "app/chess-bot/bot.h"
#include "app/chess-bot/bot_options.h"

int main(int argc, char** argv) {
    using namespace chess::bot;
    const ParsedBotOptions parsed =
        ParseBotOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "chess-bot: %s\n%s", parsed.error.c_str(), kUsage);
        return 2;
    }
    return RunBot(parsed.options);
}
