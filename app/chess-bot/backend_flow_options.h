#pragma once
// The command-line options of the bot's backend flows, taken out of the arguments before the
// rest are read as the match client's:
//   --backend URL --device ID (--queue | --vs-ai | --invite FRIEND | --accept)
//   [--build ID] [--lobby-interval S] [--wait S]
// The bot's --name and --rate are its display name and its rating in the queue.

#include <string>
#include <vector>

#include "app/chess-bot/backend_flow.h"

namespace chess::bot {

struct BackendFlowArgs {
    bool enabled = false;  // --backend was given
    BackendFlowOptions options;
    std::string error;  // empty when the options were understood
};

// Removes the flow's options from `args`.
BackendFlowArgs TakeBackendFlowArgs(std::vector<std::string>& args);

extern const char* const kBackendFlowUsage;

}  // namespace chess::bot
