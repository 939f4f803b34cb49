#pragma once
// One bot run: its player data, its connection in its mode, its headless match client, and
// the lines it prints until the game ends, the connection stops or its time is up.

#include "app/chess-bot/bot_options.h"

namespace chess::bot {

// The process's exit status: 0 after a game's result, 1 otherwise.
int RunBot(const BotOptions& options);

}  // namespace chess::bot
