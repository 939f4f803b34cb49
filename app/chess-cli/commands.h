#pragma once
// The commands of chess-cli, one file each. Adding a command: its file, its declaration here
// and its row in the table (command_table.cpp).

#include <span>

#include "app/chess-cli/cli.h"

namespace chess::cli {

int RunSetup(const Context& context);
int RunLegal(const Context& context);
int RunMove(const Context& context);
int RunPerft(const Context& context);
int RunRate(const Context& context);
int RunEval(const Context& context);
int RunSearch(const Context& context);
int RunDescriptions(const Context& context);

// Every command, in the order the usage lists them.
std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);

}  // namespace chess::cli
