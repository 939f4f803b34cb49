#include "app/chess-bot/bot_options.h"

#include <charconv>
#include <optional>

namespace chess::bot {

const char* const kUsage =
    "usage: chess-bot --connect HOST:PORT [--mode GlobalClient|GlobalvsAI] [--name NAME]\n"
    "                 [--rate N] [--squad K,K,...] [--play random|ai|script:FILE]\n"
    "                 [--depth N] [--seed N] [--max-seconds S]\n"
    "                 [--cheat illegal|outofturn|falseclaim|resignother] [--stop-moving]\n"
    "                 [--quit-after N]\n"
    "A client without a window: connects to a match server, announces its player (name,\n"
    "rating, squad; the game's default squad unless given), plays its moves and prints one\n"
    "line per event (\"move COLOR SR SC TR TC RANDOM\" for every move of either side).\n"
    "With --mode GlobalvsAI the match server plays the AI's side; the bot plays its own.\n"
    "Its last line at the end of a game is \"result LOSECOLOR REASON\" (exit status 0); a\n"
    "connection that fails or stops first, or a game longer than S seconds (default 900),\n"
    "ends it with status 1.\n"
    "--play chooses the bot's own moves: random (the default) plays a random legal move,\n"
    "capturing a King or else a piece when it can; ai lets the game's AI search them on the\n"
    "bot's board, as deep as the AI chooses for the bot's rating (--rate; 2 to 4 plies at\n"
    "1500) or, with --depth, always N plies (1 to 8); script:FILE plays FILE's moves in\n"
    "order, one a line, \"SR SC TR TC [RANDOM]\" (rows and columns from 0, RANDOM 0 to 99, a\n"
    "fresh one when left out), '#' comments and blank lines allowed. A script is checked when\n"
    "the bot starts (a bad line is refused with its number); a scripted move that is not\n"
    "legal on the bot's board when its turn comes ends the bot with status 1; after the last\n"
    "scripted move the bot plays random moves. When the server moves for a bot out of time,\n"
    "the move is random.\n"
    "For tests of the server: --cheat sends that false call once (a move to a place the piece\n"
    "cannot reach, a second move at once, a claim that the other King fell, a resignation\n"
    "for the other side), --stop-moving never moves, --quit-after leaves after N own moves.\n";

namespace {

constexpr size_t kMaxSquadEntries = 8;
// Deeper searches take far longer than a move's time on the clock.
constexpr int kMaxDepth = 8;

template <typename T>
std::optional<T> Number(const std::string& text, T low, T high) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<std::vector<PieceType>> Squad(const std::string& text) {
    std::vector<PieceType> squad;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::optional<PieceType> kind = FromName<PieceType>(name);
        if (!kind || *kind == PieceType::Neither || squad.size() == kMaxSquadEntries)
            return std::nullopt;
        squad.push_back(*kind);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return squad;
}

}  // namespace

ParsedBotOptions ParseBotOptions(const std::vector<std::string>& args) {
    ParsedBotOptions parsed;
    BotOptions& o = parsed.options;
    auto fail = [&parsed](std::string error) {
        parsed.error = std::move(error);
        return parsed;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--stop-moving") {
            o.isStopMoving = true;
            continue;
        }
        if (i + 1 >= args.size())
            return fail("missing value after " + arg);
        const std::string& value = args[++i];
        if (arg == "--connect") {
            const size_t colon = value.rfind(':');
            const auto port = colon == std::string::npos
                                  ? std::nullopt
                                  : Number<uint16_t>(value.substr(colon + 1), 1, 65535);
            if (!port || colon == 0)
                return fail("--connect takes HOST:PORT");
            o.host = value.substr(0, colon);
            o.port = *port;
        } else if (arg == "--mode") {
            if (value == "GlobalClient")
                o.mode = MultiplayerMode::GlobalClient;
            else if (value == "GlobalvsAI")
                o.mode = MultiplayerMode::GlobalvsAI;
            else
                return fail("--mode takes GlobalClient or GlobalvsAI");
        } else if (arg == "--name") {
            if (value.empty() || value.size() > 64)
                return fail("--name takes 1 to 64 characters");
            o.name = value;
        } else if (arg == "--rate") {
            const auto rate = Number<int>(value, 0, 100000);
            if (!rate)
                return fail("--rate takes a number from 0 to 100000");
            o.rate = *rate;
        } else if (arg == "--squad") {
            const auto squad = Squad(value);
            if (!squad)
                return fail("--squad takes 1 to 8 piece kinds by name, separated by commas");
            o.squad = *squad;
        } else if (arg == "--play") {
            o.playAI = value == "ai";
            o.scriptPath.clear();
            if (value.starts_with("script:")) {
                o.scriptPath = value.substr(7);
                if (o.scriptPath.empty())
                    return fail("--play script:FILE needs a file");
            } else if (value != "random" && value != "ai") {
                return fail("--play takes random, ai or script:FILE");
            }
        } else if (arg == "--depth") {
            const auto depth = Number<int>(value, 1, kMaxDepth);
            if (!depth)
                return fail("--depth takes a number of plies from 1 to 8");
            o.searchDepth = *depth;
        } else if (arg == "--seed") {
            const auto seed = Number<uint64_t>(value, 0, UINT64_MAX);
            if (!seed)
                return fail("--seed takes a number");
            o.seed = *seed;
        } else if (arg == "--max-seconds") {
            const auto seconds = Number<int>(value, 1, 86400);
            if (!seconds)
                return fail("--max-seconds takes a number from 1 to 86400");
            o.maxSeconds = *seconds;
        } else if (arg == "--cheat") {
            if (value == "illegal")
                o.cheat = MatchCheat::Illegal;
            else if (value == "outofturn")
                o.cheat = MatchCheat::OutOfTurn;
            else if (value == "falseclaim")
                o.cheat = MatchCheat::FalseClaim;
            else if (value == "resignother")
                o.cheat = MatchCheat::ResignOther;
            else
                return fail("--cheat takes illegal, outofturn, falseclaim or resignother");
        } else if (arg == "--quit-after") {
            const auto moves = Number<int>(value, 1, 100000);
            if (!moves)
                return fail("--quit-after takes a number of moves from 1");
            o.quitAfterMoves = *moves;
        } else {
            return fail("unknown option " + arg);
        }
    }
    if (o.help)
        return parsed;
    if (o.host.empty())
        return fail("--connect HOST:PORT is needed");
    if (o.searchDepth > 0 && !o.playAI)
        return fail("--depth goes with --play ai");
    if (!o.scriptPath.empty()) {
        MoveScriptParse script = LoadMoveScript(o.scriptPath);
        if (!script.error.empty())
            return fail("script " + o.scriptPath + ": " + script.error);
        o.script = std::move(script.moves);
    }
    return parsed;
}

}  // namespace chess::bot
