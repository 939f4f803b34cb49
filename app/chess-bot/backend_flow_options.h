#pragma once
// The command-line options of the bot's backend flows:
//   --backend URL --device ID (--queue | --vs-ai | --invite FRIEND | --accept)
//   [--build ID] [--lobby-interval S] [--wait S] [--ticket-poll S] [--source-address IP]
// The bot's --name and --rate are its display name and its rating in the queue.

#include "app/chess-bot/backend_flow.h"
#include "platform/options/option_table.h"

namespace chess::bot {

struct BackendFlowArgs {
    bool enabled = false;  // a flow's option was given
    BackendFlowOptions options;
    int flows = 0;  // how many of --queue, --vs-ai, --invite and --accept were given
};

// Adds the flows' options to `table`, bound to `args`.
void AddBackendFlowOptions(options::OptionTable& table, BackendFlowArgs& args);
// After the command line: a flow needs its backend, its device and one flow. The refusal, or
// empty.
std::string FinishBackendFlowArgs(BackendFlowArgs& args);

extern const char* const kBackendFlowAbout;

}  // namespace chess::bot
