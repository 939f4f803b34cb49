#pragma once
// chess-bot's command line.

#include <cstdint>
#include <string>
#include <vector>

#include "data/enums.h"
#include "match/match_client.h"
#include "match/move_script.h"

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
    // Set by a backend flow: the match session, the bot's account, a friend match.
    std::string sessionId;
    std::string accountId;
    bool vsFriend = false;
    bool help = false;
};

struct ParsedBotOptions {
    BotOptions options;
    std::string error;  // empty when the command line was understood
};

ParsedBotOptions ParseBotOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace chess::bot
