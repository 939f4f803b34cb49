// chess-bot: a headless client of a match server, for end-to-end and load tests.

#include <string>
#include <vector>

#include "app/chess-bot/backend_flow_options.h"
#include "app/chess-bot/bot.h"
#include "app/chess-bot/bot_options.h"
#include "platform/options/option_table.h"

// Parses both option groups in one pass, finishes each group, and with a backend flow asks the
// backend for the match before RunBot starts.
int main(int argc, char** argv) {
    using namespace chess;
    using namespace chess::bot;
    const options::Program program{"chess-bot", kBotSynopsis,
                                   std::string(kBotAbout) + kBackendFlowAbout};
    BotOptions bot;
    BackendFlowArgs flow;
    options::OptionTable table;
    // The table is bound to bot and flow, so Parse writes the values straight into them and both
    // must outlive it.
    AddBotOptions(table, bot);
    AddBackendFlowOptions(table, flow);
    const options::ArgumentsRead read = table.Parse({argv + 1, argv + argc});
    if (read.help)
        return options::PrintHelp(program, table.Help());
    // The first error wins: each finishing step runs only while error is still empty, so none
    // works on a command line that was already refused.
    std::string error = read.error;
    if (error.empty())
        error = FinishBackendFlowArgs(flow);
    // With a backend flow, where to connect comes from the backend.
    if (error.empty())
        error = FinishBotOptions(bot, flow.enabled);
    if (!error.empty())
        return options::Refuse(program, error);
    if (flow.enabled) {
        BackendFlowOptions flowOptions = flow.options;
        flowOptions.displayName = bot.name;
        flowOptions.rate = bot.rate;
        const auto target = RunBackendFlow(flowOptions);
        if (!target)
            return 1;
        // Replaces whatever the options set for these fields, so it has to stand after
        // FinishBotOptions and before RunBot.
        bot.host = target->host;
        bot.port = target->port;
        bot.mode = target->mode;
        bot.sessionId = target->sessionId;
        bot.accountId = target->accountId;
        bot.vsFriend = target->vsFriend;
    }
    return RunBot(bot);
}
