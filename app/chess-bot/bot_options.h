#pragma once
// chess-bot's command line: the match client's options.

#include <cstdint>
#include <string>
#include <vector>

#include "data/enums.h"
#include "match/match_client.h"
#include "match/move_script.h"
#include "platform/options/option_table.h"

namespace chess::bot {

struct BotOptions {
    std::string host;
    uint16_t port = 0;
    MultiplayerMode mode = MultiplayerMode::GlobalClient;
    std::string name = "Bot";
    int rate = 1500;
    std::vector<PieceType> squad;  // empty: the game's default squad
    // How the bot's own moves are chosen: random, by the AI's search (playAI, to searchDepth
    // when above 0) or from a script (then random).
    bool playAI = false;
    int searchDepth = 0;
    std::string scriptPath;
    std::vector<ScriptedMove> script;
    uint64_t seed = 1;
    double maxSeconds = 900;
    // For tests of the server: one false call during the game, never moving, leaving early.
    MatchCheat cheat = MatchCheat::None;
    bool isStopMoving = false;
    int quitAfterMoves = 0;
    // For tests of the server's decoder and its refusals: messages of random bytes sent with
    // each own move, and copies of each own move sent at once.
    int garbagePerMove = 0;
    int floodCopies = 0;
    // Set by a backend flow: the match session, the bot's account, a friend match.
    std::string sessionId;
    std::string accountId;
    bool vsFriend = false;
};

// Adds the match client's options to `table`, bound to `o`.
void AddBotOptions(options::OptionTable& table, BotOptions& o);
// After the command line: checks what no single option can and loads the script. With
// `connectFromBackend` a backend flow finds where to connect. The refusal, or empty.
std::string FinishBotOptions(BotOptions& o, bool connectFromBackend);

// The synopsis and what the bot does.
extern const char* const kBotSynopsis;
extern const char* const kBotAbout;

}  // namespace chess::bot
