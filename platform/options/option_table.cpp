/*
 * Turns rows that each bind an option name to a setter into parsers for a command line, a settings
 * file and the environment, and into help text. The builder functions all end in Custom, and each
 * source ends in Set, which runs the row's setter and words the refusal. An empty string means
 * success throughout. Later values overwrite earlier ones, so the order in which a program calls
 * the readers decides which source wins. Values stored before a refusal stay stored.
 */
#include "platform/options/option_table.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>

extern char** environ;

namespace chess::options {

namespace {

// Carriage returns count as blanks, so a file with CRLF line ends reads the same. Text that is all
// blanks gives an empty string.
std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Matches exactly, so "TRUE" and "1" are refused, and the field is written only after the text is
// accepted.
bool ParseBool(const std::string& text, bool& field) {
    if (text != "true" && text != "false")
        return false;
    field = text == "true";
    return true;
}

}  // namespace

Option Text(std::string name, std::string value, std::string help, std::string& field) {
    return CheckedText(std::move(name), std::move(value), std::move(help), field,
                       [](const std::string&) { return true; });
}

Option CheckedText(std::string name, std::string value, std::string help, std::string& field,
                   std::function<bool(const std::string&)> check) {
    // The setter keeps a reference to the field, which must outlive the option and each table
    // holding it. The shown default is instead a copy of the field taken now, so later changes to
    // the field don't alter the help.
    return Custom(
        std::move(name), std::move(value), std::move(help),
        [&field, check = std::move(check)](const std::string& text) {
            if (!check(text))
                return false;
            field = text;
            return true;
        },
        field);
}

Option Switch(std::string name, std::string help, bool& field) {
    // The empty value text is what makes the row a switch: Read then never takes the next argument
    // for it, and Help prints no default.
    return Custom(std::move(name), "", std::move(help),
                  [&field](const std::string& text) { return ParseBool(text, field); });
}

// Unlike Switch, this row has a value text, so "--NAME" alone takes the next argument as its
// value.
Option TrueOrFalse(std::string name, std::string help, bool& field) {
    return Custom(
        std::move(name), "VALUE", std::move(help) + " (true or false)",
        [&field](const std::string& text) { return ParseBool(text, field); },
        field ? "true" : "false");
}

Option Choice(std::string name, std::string help, std::vector<std::string> names,
              std::function<void(size_t)> pick, std::string shown) {
    // Joins the names for the help, as in "one|two|three". This must come before the names are
    // moved into the setter below.
    std::string takes;
    for (size_t i = 0; i < names.size(); ++i)
        takes += (i > 0 ? "|" : "") + names[i];
    return Custom(
        std::move(name), std::move(takes), std::move(help),
        [names = std::move(names), pick = std::move(pick)](const std::string& text) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (text == names[i]) {
                    pick(i);
                    return true;
                }
            }
            return false;
        },
        std::move(shown));
}

Option Custom(std::string name, std::string value, std::string help, Setter set,
              std::string shown) {
    Option option;
    option.name = std::move(name);
    option.value = std::move(value);
    option.help = std::move(help);
    option.set = std::move(set);
    option.shown = std::move(shown);
    return option;
}

// from_chars takes no leading blank or plus sign and reports overflow through ec. Comparing ptr
// with the end refuses trailing text: "0x3" parses as 0 and stops at the "x".
std::optional<int64_t> ParseNumber(std::string_view text, int64_t low, int64_t high) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// Covers the values above the int64_t maximum that ParseNumber can't return. A minus sign is
// refused, not wrapped around, so "-1" gives nothing.
std::optional<uint64_t> ParseUnsigned(std::string_view text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Growing the rows may move them in memory, which invalidates pointers from Find and those in a
// Given. Add every row before reading arguments.
void OptionTable::Add(Option option) {
    rows_.push_back(std::move(option));
}

void OptionTable::Add(std::vector<Option> options) {
    for (Option& option : options)
        rows_.push_back(std::move(option));
}

// Names only the rows present now; a row added later keeps the environment name it came with, so
// call this after the last Add.
void OptionTable::SetEnvironmentPrefix(std::string_view prefix) {
    for (Option& option : rows_)
        option.environment = EnvironmentName(prefix, option.name);
}

// The first row of a name wins; a second one with the same name is out of reach for the command
// line and the file.
const Option* OptionTable::Find(std::string_view name) const {
    for (const Option& option : rows_) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// Stores nothing in the options' fields. The result points into this table's rows, so it is usable
// only while the table lives and its rows stay put.
ArgumentsRead OptionTable::Read(const std::vector<std::string>& args, Rest rest) const {
    ArgumentsRead read;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            read.help = true;
            return read;
        }
        // A single dash counts as no option, so "-x" lands here. A bare "--" does not: it is
        // looked up as an option with an empty name.
        if (!arg.starts_with("--")) {
            if (rest == Rest::Taken) {
                read.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
                return read;
            }
            read.error = "unexpected argument " + arg;
            return read;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        if (const size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const Option* option = Find(name);
        if (!option) {
            read.error = "--" + name + ": unknown setting " + name;
            return read;
        }
        if (!value) {
            if (option->IsSwitch()) {
                value = "true";
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like, even "--help", and moves past it
                // so the loop doesn't read it as an option.
                value = args[++i];
            } else {
                read.error = "missing value for --" + name;
                return read;
            }
        }
        read.given.push_back({option, std::move(*value)});
    }
    return read;
}

std::string OptionTable::Set(const Option& option, const std::string& value,
                             const std::string& where) const {
    // Never echo the value: it may be a secret.
    return option.set(value) ? std::string() : where + ": bad value for " + option.name;
}

std::string OptionTable::Apply(const std::vector<Given>& given) const {
    for (const Given& g : given) {
        // Stops at the first refusal, with the values before it already stored.
        if (std::string error = Set(*g.option, g.value, "--" + g.option->name); !error.empty())
            return error;
    }
    return {};
}

ArgumentsRead OptionTable::Parse(const std::vector<std::string>& args, Rest rest) const {
    ArgumentsRead read = Read(args, rest);
    // Storing waits until the whole line has been read, so an unknown option at the end leaves
    // every field as it was. A request for help also stores nothing.
    if (read.error.empty() && !read.help)
        read.error = Apply(read.given);
    return read;
}

std::string OptionTable::ReadFile(const std::string& path) const {
    std::ifstream in(path);
    if (!in)
        return "cannot read the settings file " + path;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = Trim(line);
        // Only a "#" at the start of the trimmed line makes a comment; in "url = a # b" the value
        // is "a # b".
        if (text.empty() || text.front() == '#')
            continue;
        const std::string where = path + ":" + std::to_string(number);
        const size_t equals = text.find('=');
        if (equals == std::string::npos)
            return where + ": expected name = value";
        const std::string name = Trim(std::string_view(text).substr(0, equals));
        const Option* option = Find(name);
        // A row kept out of files gets the same refusal as a name that doesn't exist.
        if (!option || !option->inFile)
            return where + ": unknown setting " + name;
        if (std::string error =
                Set(*option, Trim(std::string_view(text).substr(equals + 1)), where);
            !error.empty()) {
            return error;
        }
    }
    return {};
}

std::string OptionTable::ReadEnvironment(const Environment& environment) const {
    // Walks the rows, not the environment, so unrelated variables are ignored and the first
    // refusal follows table order. A variable set to an empty string still reaches the setter, and
    // a number option refuses it.
    for (const Option& option : rows_) {
        if (option.environment.empty())
            continue;
        const auto found = environment.find(option.environment);
        if (found == environment.end())
            continue;
        if (std::string error = Set(option, found->second, option.environment); !error.empty())
            return error;
    }
    return {};
}

std::string OptionTable::Help() const {
    std::string out;
    for (const Option& option : rows_) {
        out += "  --" + option.name;
        if (!option.IsSwitch())
            out += " " + option.value;
        if (!option.environment.empty())
            out += "   (" + option.environment + ")";
        out += "\n      " + option.help + "\n";
        std::string shown = option.shown;
        // A secret's default is reduced to whether there is one; an empty one falls through to
        // "none" below.
        if (option.secret)
            shown = shown.empty() ? "" : "set; never shown";
        if (!option.IsSwitch())
            out += "      default: " + (shown.empty() ? std::string("none") : shown) + "\n";
    }
    return out;
}

std::string HelpText(const Program& program, std::string_view rows) {
    std::string out = "usage: " + program.name + " " + program.synopsis + "\n" + program.about;
    if (!out.ends_with('\n'))
        out += '\n';
    return out + "Options:\n" + std::string(rows);
}

int PrintHelp(const Program& program, std::string_view rows, std::string_view more) {
    const std::string text = HelpText(program, rows);
    std::fputs(text.c_str(), stdout);
    // An empty view may hold no pointer at all, which fwrite must not get.
    if (!more.empty())
        std::fwrite(more.data(), 1, more.size(), stdout);
    return 0;
}

int Refuse(const Program& program, const std::string& error) {
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n%s --help lists every option.\n",
                 program.name.c_str(), error.c_str(), program.name.c_str(),
                 program.synopsis.c_str(), program.name.c_str());
    return 2;
}

std::string EnvironmentName(std::string_view prefix, std::string_view name) {
    std::string out(prefix);
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (char c : name)
        out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

Environment ProcessEnvironment() {
    Environment env;
    // The array ends with a null pointer. Each entry is split at its first "=", so values may
    // contain more of them, and emplace keeps the first entry if a name occurs twice.
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        if (equals != std::string_view::npos)
            env.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return env;
}

}  // namespace chess::options
