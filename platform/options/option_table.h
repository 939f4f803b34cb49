#pragma once
// One way for every program to read its options: a table with one row per option giving its
// name, what it takes, its help line, how a value is checked and stored, and where else it may
// come from (a settings file of "name = value" lines, an environment variable). Every program
// then has the same --help layout and refuses a wrong command line with the same texts:
//   "--NAME: unknown setting NAME", "missing value for --NAME", "WHERE: bad value for NAME",
//   "unexpected argument ARG", where WHERE is the flag, "FILE:LINE" or the environment
//   variable. A refusal never echoes the value (it may be a secret).

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace chess::options {

using Environment = std::map<std::string, std::string>;

// Checks and stores one value; false refuses it (and leaves the target as it was).
using Setter = std::function<bool(const std::string& value)>;

struct Option {
    std::string name;   // "--NAME" on the command line, "NAME = ..." in a settings file
    std::string value;  // what it takes, for the help ("URL", "N"); empty: a switch
    std::string help;
    Setter set;
    std::string shown;        // the default as the help shows it; empty: none
    bool secret = false;      // its value is never shown
    std::string environment;  // the variable that sets it too; empty: none
    bool inFile = true;       // may be set by a settings file

    bool IsSwitch() const { return value.empty(); }
};

// A text; anything is taken.
Option Text(std::string name, std::string value, std::string help, std::string& field);
// A text the check must accept.
Option CheckedText(std::string name, std::string value, std::string help, std::string& field,
                   std::function<bool(const std::string&)> check);
// Given alone on the command line it is on; a file, the environment or "--NAME=VALUE" say
// "true" or "false".
Option Switch(std::string name, std::string help, bool& field);
// Takes "true" or "false".
Option TrueOrFalse(std::string name, std::string help, bool& field);
// One of the names; `pick` gets its index.
Option Choice(std::string name, std::string help, std::vector<std::string> names,
              std::function<void(size_t)> pick, std::string shown = {});
// A value the setter reads itself (pairs, lists, files).
Option Custom(std::string name, std::string value, std::string help, Setter set,
              std::string shown = {});

// A whole decimal number from low to high, or nothing.
std::optional<int64_t> ParseNumber(std::string_view text, int64_t low, int64_t high);
std::optional<uint64_t> ParseUnsigned(std::string_view text);

// A whole number from low to high into an integer field.
template <typename T>
Option Number(std::string name, std::string value, std::string help, T& field, T low, T high) {
    return Custom(
        std::move(name), std::move(value), std::move(help),
        [&field, low, high](const std::string& text) {
            if constexpr (std::is_same_v<T, uint64_t>) {
                const auto parsed = ParseUnsigned(text);
                if (!parsed || *parsed < low || *parsed > high)
                    return false;
                field = *parsed;
            } else {
                const auto parsed = ParseNumber(text, low, high);
                if (!parsed)
                    return false;
                field = static_cast<T>(*parsed);
            }
            return true;
        },
        std::to_string(field));
}

// An option as the command line gave it, not yet applied.
struct Given {
    const Option* option;
    std::string value;
};

struct ArgumentsRead {
    bool help = false;  // --help or -h came (the rest is then not read)
    std::string error;  // empty when every argument was understood
    std::vector<Given> given;
    std::vector<std::string> rest;  // from the first argument that is no option on
};

enum class Rest { Refused, Taken };

class OptionTable {
  public:
    void Add(Option option);
    void Add(std::vector<Option> options);
    // Every row gets an environment variable: the prefix, then its name in upper case with
    // "_" for "-" ("CHESS_BACKEND_" and "db-pool": CHESS_BACKEND_DB_POOL).
    void SetEnvironmentPrefix(std::string_view prefix);

    const Option* Find(std::string_view name) const;
    const std::vector<Option>& Rows() const { return rows_; }

    // "--NAME VALUE", "--NAME=VALUE" and switches alone. With Rest::Taken the first argument
    // that does not start with "--" and all after it are the rest; otherwise it is refused.
    ArgumentsRead Read(const std::vector<std::string>& args, Rest rest = Rest::Refused) const;
    // Stores the given values in order; the first refusal, or empty.
    std::string Apply(const std::vector<Given>& given) const;
    // Read and Apply at once.
    ArgumentsRead Parse(const std::vector<std::string>& args, Rest rest = Rest::Refused) const;
    // "name = value" lines; "#" starts a comment line. The first refusal, or empty.
    std::string ReadFile(const std::string& path) const;
    // The rows' environment variables that are set. The first refusal, or empty.
    std::string ReadEnvironment(const Environment& environment) const;

    // One entry per row: "  --NAME VALUE   (VARIABLE)", the help line, the default.
    std::string Help() const;

  private:
    std::string Set(const Option& option, const std::string& value, const std::string& where) const;

    std::vector<Option> rows_;
};

// What a program's --help prints before its options, and its name in refusals.
struct Program {
    std::string name;      // "chess-bot"
    std::string synopsis;  // what follows "usage: NAME "; may run over several lines
    std::string about;     // what it does, in a few lines
};

// "usage: NAME SYNOPSIS", the about text, then "Options:" and the rows (a table's Help()).
std::string HelpText(const Program& program, std::string_view rows);
// Prints the help and `more` to standard output; answers 0, the exit status of --help.
int PrintHelp(const Program& program, std::string_view rows, std::string_view more = {});
// Prints "NAME: ERROR", the synopsis and where the help is to standard error; answers 2, the
// exit status of every refused command line.
int Refuse(const Program& program, const std::string& error);

// NAME in upper case with "_" for "-", after the prefix.
std::string EnvironmentName(std::string_view prefix, std::string_view name);
// The process's environment as a map.
Environment ProcessEnvironment();

}  // namespace chess::options
