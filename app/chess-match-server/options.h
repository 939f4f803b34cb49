#pragma once
// chess-match-server's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/options/option_table.h"

namespace chess::match_server {

struct Options {
    uint16_t port = 7777;
    std::string address;  // empty: every interface of this host
    std::string agentUrl;
    std::string serverId;
    std::string settingsPath;
    bool offline = false;  // no backend: nothing stored, every announced player admitted
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);

extern const options::Program kProgram;
// The options of the command line, with their defaults, for --help.
std::string OptionsHelp();

}  // namespace chess::match_server
