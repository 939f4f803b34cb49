/*
 * Ties each command's name to its usage text and the function that runs it. The help text walks
 * the rows through Commands, while main and the commands themselves find a single row with
 * FindCommand.
 */
#include "app/chess-cli/commands.h"

namespace chess::cli {

namespace {

// Each name must equal the literal its command passes to FindCommand, because the commands
// dereference that result without a test.
constexpr Command kCommands[] = {
    {"setup", "FORMAT WHITE BLACK",
     "the position after setting up two squads (FORMAT 8x8, 1x8 or 4x8; comma lists of kinds)",
     RunSetup},
    {"legal", "POSITION ROW COL", "the legal places of the piece on [ROW, COL], in list order",
     RunLegal},
    {"move", "POSITION SR SC TR TC RANDOM", "plays a move as a client plays an echoed move",
     RunMove},
    {"perft", "POSITION DEPTH", "counts the move sequences of DEPTH plies (virtual moves)",
     RunPerft},
    {"eval", "POSITION COLOR", "the AI's evaluation from COLOR's view (W or B)", RunEval},
    {"search", "POSITION DEPTH", "the AI's search: its score, then its best moves", RunSearch},
    {"descriptions", "", "the piece descriptions' paragraph keys and example boards (JSON)",
     RunDescriptions},
    {"rate", "R1 RD1 VOL1 R2 RD2 VOL2 SCORE1 [TAU]",
     "both players' rating, deviation and volatility after one game (Glicko-2, TAU 0.75)", RunRate},
};

}  // namespace

std::span<const Command> Commands() {
    return kCommands;
}

const Command* FindCommand(std::string_view name) {
    // Names must match exactly, case included; for an unknown one the caller gets null, which main
    // reports as an unknown command.
    for (const Command& command : kCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

}  // namespace chess::cli
