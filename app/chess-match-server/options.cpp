/*
 * Turns the match server's command line into an Options value and holds the program's help text.
 * One table, built by OptionsTable, serves both ParseOptions and OptionsHelp, so the options that
 * are read and those that are listed cannot differ. ParseOptions lets the table read the arguments
 * first and then checks what concerns two options together or the form of a value. The outcome
 * travels in ParsedOptions: main looks at the help flag first, then at the error, and starts the
 * server only when neither is set.
 */
#include "app/chess-match-server/options.h"

#include "match/http_server_agent.h"

namespace chess::match_server {

// The defaults quoted here, such as port 7777 and the 5 and 20 seconds, are plain text, so a
// changed default has to be changed here as well.
const options::Program kProgram{
    "chess-match-server",
    "[--port P] [--address A] [--agent URL --server-id ID]\n"
    "                          [--settings FILE] [--offline]",
    "The headless match server: one match per process. Listens for the match's players on\n"
    "UDP port P (default 7777) of address A (default: every interface of this host), prints\n"
    "\"listening P\" once it accepts connections and logs one line per event. Started by the\n"
    "backend's allocator, it reports itself ready to the hosted-server agent at URL.\n"
    "The clock values and the backend come from FILE and the environment (CHESS_MATCH_...).\n"
    "--offline plays without the backend, for development and load tests: nothing is\n"
    "stored and every player is taken as it announces itself.\n"
    "\n"
    "One match per process. A connection is dropped (\"Connection N dropped: REASON\") when\n"
    "the match has ended or has its players (two people, or the one player against the AI),\n"
    "when it announces no player within announce-seconds (5; CHESS_MATCH_ANNOUNCE_SECONDS),\n"
    "when four newer silent connections wait, and, with the backend, when its player is\n"
    "refused: not a member of the match's session, or a squad that is not the account's\n"
    "stored \"PiecesInSquad\", exceeds its \"PiecesInStock\" or breaks the squad rules (one\n"
    "King, 8 pieces, power + 80 within maxSquadPower). With the backend, the server reads\n"
    "the pieces and other-parameters tables from it before it reports ready and takes the\n"
    "piece values, maxSquadPower and rateLimit from them. Identical lines about dropped\n"
    "messages are written three times per 10 s, then counted in one \"Repeated\" line.\n"
    "\n"
    "A player whose connection is lost (rather than closed) keeps its side for\n"
    "reconnect-seconds (20; CHESS_MATCH_RECONNECT_SECONDS; 0 ends the game at once), its\n"
    "clock running, while the other client is told each second how long is left; its app\n"
    "reconnects and takes the seat back with the key only its client was given, and gets the\n"
    "whole match (squads, moves, clocks, open draw offer). After that time the side loses by\n"
    "Disconnect.\n"
    "\n"
    "Against the AI (GlobalvsAI) the server plays the AI's side itself: it builds the AI's\n"
    "squad from the player's stock, searches its moves on its own board with the thinking\n"
    "pause of the app (ai-thinking-pause = 0, CHESS_MATCH_AI_THINKING_PAUSE=0, turns the\n"
    "pause off for load tests) and answers draw offers for it; a client's move for the AI's\n"
    "side, a time correction for it, or a draw the AI neither offered nor agrees to is\n"
    "refused (\"Refused GameManager.CALL from connection N: REASON\").\n"};

namespace {

// The options are bound to the fields of o, so o must live as long as the table is used.
options::OptionTable OptionsTable(Options& o) {
    options::OptionTable table;
    table.Add(
        {options::Number<uint16_t>("port", "P", "UDP port of the match's players", o.port, 0,
                                   65535),
         options::Text("address", "A", "address to listen on (default: every interface)",
                       o.address),
         options::Text("agent", "URL", "the hosted-server agent to report ready to", o.agentUrl),
         options::Text("server-id", "ID", "this server's id at the agent", o.serverId),
         options::Text("settings", "FILE", "the settings file (clocks, backend)", o.settingsPath),
         options::Switch("offline", "play without the backend", o.offline)});
    return table;
}

}  // namespace

std::string OptionsHelp() {
    // Help needs a table and a table needs fields to bind to, so a fresh Options stands in;
    // nothing is parsed into it.
    Options defaults;
    return OptionsTable(defaults).Help();
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    // A reference into the result: what Parse stores through the table is already in the value
    // returned, even on an early return.
    Options& o = parsed.options;
    const options::ArgumentsRead read = OptionsTable(o).Parse(args);
    // Copied before the early return below, because main reads the help flag from the options and
    // not from the parser's result.
    o.help = read.help;
    // After a parse error or a request for help the checks below are skipped, so asking for help
    // along with a lone --agent still shows the help.
    if (!read.error.empty() || read.help) {
        parsed.error = read.error;
        return parsed;
    }
    // The comparison is true when exactly one of the two is empty: --agent alone gives false !=
    // true and is refused, while both or neither pass. The branches after it can therefore rely on
    // the two being given together or not at all.
    if (o.agentUrl.empty() != o.serverId.empty())
        parsed.error = "--agent and --server-id go together";
    else if (!o.agentUrl.empty() && !HttpServerAgent::IsValidAgentUrl(o.agentUrl))
        parsed.error = "--agent takes an http:// or https:// address";
    else if (!o.serverId.empty() && !HttpServerAgent::IsValidServerId(o.serverId))
        parsed.error = "--server-id takes 1 to 64 letters, digits, '-' or '_'";
    // An empty error means the options can be used. The checks form one chain, so with a bad
    // address and a bad id only the address is reported.
    return parsed;
}

}  // namespace chess::match_server
