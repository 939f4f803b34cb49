// chess-bot: a headless client of a match server, for end-to-end and load tests.

#include <cstdio>
#include <string>
#include <vector>

#include "app/chess-bot/backend_flow_options.h"
#include "app/chess-bot/bot.h"
#include "app/chess-bot/bot_options.h"

int main(int argc, char** argv) {
    using namespace chess::bot;
    std::vector<std::string> args(argv + 1, argv + argc);
    const BackendFlowArgs flow = TakeBackendFlowArgs(args);
    // With a backend flow, where to connect comes from the backend.
    if (flow.enabled && flow.error.empty())
        args.insert(args.end(), {"--connect", "backend:1"});
    const ParsedBotOptions parsed = ParseBotOptions(args);
    if (parsed.options.help) {
        std::fputs(kUsage, stdout);
        std::fputs(kBackendFlowUsage, stdout);
        return 0;
    }
    const std::string& error = flow.error.empty() ? parsed.error : flow.error;
    if (!error.empty()) {
        std::fprintf(stderr, "chess-bot: %s\n%s%s", error.c_str(), kUsage, kBackendFlowUsage);
        return 2;
    }
    BotOptions options = parsed.options;
    if (flow.enabled) {
        BackendFlowOptions flowOptions = flow.options;
        flowOptions.displayName = options.name;
        flowOptions.rate = options.rate;
        const auto target = RunBackendFlow(flowOptions);
        if (!target)
            return 1;
        options.host = target->host;
        options.port = target->port;
        options.mode = target->mode;
        options.sessionId = target->sessionId;
        options.accountId = target->accountId;
        options.vsFriend = target->vsFriend;
    }
    return RunBot(options);
}
