/*
 * Turns the command line into a BotOptions in two steps. AddBotOptions binds the options to
 * setters that check one value at a time and write to the caller's object; FinishBotOptions,
 * called after the parse, checks what depends on several options and loads the move script. RunBot
 * then reads the result, so a bad script is refused before a connection is tried. The help texts
 * are plain strings beside the table and don't follow its limits by themselves.
 */
#include "app/chess-bot/bot_options.h"

#include <optional>

namespace chess::bot {

const char* const kBotSynopsis =
    "--connect HOST:PORT [--mode GlobalClient|GlobalvsAI] [--name NAME]\n"
    "                 [--rate N] [--squad K,K,...] [--play random|ai|script:FILE]\n"
    "                 [--depth N] [--seed N] [--max-seconds S]\n"
    "                 [--cheat illegal|outofturn|falseclaim|resignother] [--stop-moving]\n"
    "                 [--quit-after N] [--garbage N] [--flood N]";

// The numbers here are typed by hand: the 1 to 8 plies repeat kMaxDepth and the 900 seconds the
// default of maxSeconds, so a change there needs one here too.
const char* const kBotAbout =
    "A client without a window: connects to a match server, announces its player (name,\n"
    "rating, squad; the game's default squad unless given), plays its moves and prints one\n"
    "line per event (\"move COLOR SR SC TR TC RANDOM\" for every move of either side).\n"
    "With --mode GlobalvsAI the match server plays the AI's side; the bot plays its own.\n"
    "Its last line at the end of a game is \"result LOSECOLOR REASON\" (exit status 0); a\n"
    "connection that fails or stops first, or a game longer than S seconds (default 900),\n"
    "ends it with status 1. A connection lost in a match whose server keeps the seat is\n"
    "tried again until 5 s past the seat's grace time; back on its seat, the bot prints\n"
    "\"resumed after N moves\" and the moves it missed, and plays on.\n"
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
    "for the other side), --stop-moving never moves, --quit-after leaves after N own moves,\n"
    "--garbage sends N messages of random bytes with each own move, --flood sends each own\n"
    "move N more times at once.\n";

namespace {

constexpr size_t kMaxSquadEntries = 8;
// Deeper searches take far longer than a move's time on the clock.
constexpr int kMaxDepth = 8;

// Reads names parted by commas, in order; a kind may be repeated, and FillPlayer counts each
// mention. One bad name refuses the whole list.
std::optional<std::vector<PieceType>> Squad(const std::string& text) {
    std::vector<PieceType> squad;
    size_t start = 0;
    // With <= rather than <, an empty text or one ending in a comma still has its last, empty name
    // looked up instead of passed over. For "A,B" the comma is at 1, start moves to 2, and the
    // second name runs to the end.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::optional<PieceType> kind = FromName<PieceType>(name);
        // The size is tested before the push, so eight names pass and a ninth is refused. Neither
        // is a PieceType value but no piece to place, hence its own test.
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

// The setters keep a reference to o, which must therefore outlive the parse. Defaults are whatever
// o holds on entry.
void AddBotOptions(options::OptionTable& table, BotOptions& o) {
    using options::Custom;
    table.Add({
        Custom("connect", "HOST:PORT", "the match server",
               [&o](const std::string& value) {
                   // Splits at the last colon, so a host may hold colons itself: "::1:7777" gives
                   // host "::1" and port 7777. A colon at position 0 would leave the host empty
                   // and is refused.
                   const size_t colon = value.rfind(':');
                   if (colon == std::string::npos || colon == 0)
                       return false;
                   // The upper bound of 65535 is what makes the cast to uint16_t below lossless.
                   // Host and port are written only after both parts pass, so a refused value
                   // changes neither.
                   const auto port = options::ParseNumber(value.substr(colon + 1), 1, 65535);
                   if (!port)
                       return false;
                   o.host = value.substr(0, colon);
                   o.port = static_cast<uint16_t>(*port);
                   return true;
               }),
        options::Choice(
            "mode", "how the match is played", {"GlobalClient", "GlobalvsAI"},
            [&o](size_t i) {
                // The index counts along the list of names above; reordering that list means
                // changing this test.
                o.mode = i == 0 ? MultiplayerMode::GlobalClient : MultiplayerMode::GlobalvsAI;
            },
            "GlobalClient"),
        options::CheckedText(
            "name", "NAME", "the display name, 1 to 64 characters", o.name,
            [](const std::string& value) { return !value.empty() && value.size() <= 64; }),
        options::Number("rate", "N", "the rating, 0 to 100000", o.rate, 0, 100000),
        Custom("squad", "K,K,...", "1 to 8 piece kinds by name (default: the game's squad)",
               [&o](const std::string& value) {
                   // Parsed into a local first, so a refused list leaves o.squad as it was. An
                   // empty o.squad makes FillPlayer take the game's default squad.
                   auto squad = Squad(value);
                   if (squad)
                       o.squad = std::move(*squad);
                   return squad.has_value();
               }),
        Custom(
            "play", "random|ai|script:FILE", "how the bot's own moves are chosen",
            [&o](const std::string& value) {
                // 7 is the length of "script:", so a size of 7 means that no file name follows.
                if (value != "random" && value != "ai" &&
                    (!value.starts_with("script:") || value.size() == 7)) {
                    return false;
                }
                // Both fields are written every time, so a later --play fully replaces an earlier
                // one, and playAI and a script path are never set together here. "script:a.txt"
                // leaves "a.txt"; the file is opened later, in FinishBotOptions.
                o.playAI = value == "ai";
                o.scriptPath = value.starts_with("script:") ? value.substr(7) : "";
                return true;
            },
            "random"),
        options::Number("depth", "N", "plies of the AI's search, 1 to 8 (with --play ai)",
                        o.searchDepth, 1, kMaxDepth),
        options::Number<uint64_t>("seed", "N", "the seed of the random moves and the squad's order",
                                  o.seed, 0, UINT64_MAX),
        Custom(
            "max-seconds", "S", "the longest game, 1 to 86400 seconds",
            [&o](const std::string& value) {
                // RunBot hands this to the scheduler as the delay after which the bot gives up,
                // counted from before the connection is made, so waiting for an opponent uses it
                // up too.
                const auto seconds = options::ParseNumber(value, 1, 86400);
                if (seconds)
                    o.maxSeconds = static_cast<double>(*seconds);
                return seconds.has_value();
            },
            std::to_string(static_cast<int>(o.maxSeconds))),
        options::Choice(
            "cheat", "the false call sent once",
            {"illegal", "outofturn", "falseclaim", "resignother"},
            [&o](size_t i) {
                // Must keep the order of the names above, since the choice arrives as an index:
                // "falseclaim" is 2 and picks FalseClaim.
                constexpr MatchCheat kCheats[] = {MatchCheat::Illegal, MatchCheat::OutOfTurn,
                                                  MatchCheat::FalseClaim, MatchCheat::ResignOther};
                o.cheat = kCheats[i];
            },
            "none"),
        options::Switch("stop-moving", "never move", o.isStopMoving),
        options::Number("quit-after", "N", "leave after N own moves (0: never)", o.quitAfterMoves,
                        1, 100000),
        options::Number("garbage", "N", "random messages sent with each own move, 1 to 1000",
                        o.garbagePerMove, 1, 1000),
        options::Number("flood", "N", "copies sent of each own move, 1 to 1000", o.floodCopies, 1,
                        1000),
    });
}

// Returns the first refusal found, or an empty string when the options fit together.
// connectFromBackend tells that the host is to come from a backend flow, so a missing --connect is
// then no error.
std::string FinishBotOptions(BotOptions& o, bool connectFromBackend) {
    if (o.host.empty() && !connectFromBackend)
        return "--connect HOST:PORT is needed";
    // A depth above 0 counts as given. The test has to wait until here because --depth may stand
    // before --play.
    if (o.searchDepth > 0 && !o.playAI)
        return "--depth goes with --play ai";
    if (!o.scriptPath.empty()) {
        // Loading after the parse means that only the script of the --play that finally holds is
        // read.
        MoveScriptParse script = LoadMoveScript(o.scriptPath);
        if (!script.error.empty())
            return "script " + o.scriptPath + ": " + script.error;
        // Reached only without an error, so a refused script leaves o.script untouched.
        o.script = std::move(script.moves);
    }
    return {};
}

}  // namespace chess::bot
