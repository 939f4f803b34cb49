#include "match/match_settings.h"

#include <charconv>
#include <fstream>

#include "platform/backend/defaults.h"

extern char** environ;

namespace chess {

namespace {

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A clock value: whole seconds, 1 to one day.
bool ParseSeconds(const std::string& text, int& out) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > 86400)
        return false;
    out = value;
    return true;
}

// Applies one setting; the error text names the setting but never echoes a secret's value.
std::string Apply(MatchSettings& s, const std::string& name, const std::string& value) {
    if (name == "main-time")
        return ParseSeconds(value, s.mainTime) ? "" : "main-time must be whole seconds, 1..86400";
    if (name == "reserve-time")
        return ParseSeconds(value, s.reserveTime) ? ""
                                                  : "reserve-time must be whole seconds, 1..86400";
    if (name == "announce-seconds")
        return ParseSeconds(value, s.announceSeconds)
                   ? ""
                   : "announce-seconds must be whole seconds, 1..86400";
    if (name == "ai-thinking-pause") {
        if (value != "0" && value != "1")
            return "ai-thinking-pause must be 0 or 1";
        s.aiThinkingPause = value == "1";
        return "";
    }
    if (name == "backend-url") {
        s.backendUrl = value;
        return "";
    }
    if (name == "title-id") {
        s.titleId = value;
        return "";
    }
    if (name == "secret-key") {
        s.secretKey = value;
        return "";
    }
    return "unknown setting " + name;
}

constexpr const char* kNames[] = {"main-time",         "reserve-time", "announce-seconds",
                                  "ai-thinking-pause", "backend-url",  "title-id",
                                  "secret-key"};

std::string EnvironmentName(const std::string& name) {
    std::string env = "CHESS_MATCH_";
    for (char c : name)
        env += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return env;
}

}  // namespace

MatchSettings MatchSettings::Defaults() {
    MatchSettings s;
    s.backendUrl = backend_defaults::kUrl;
    s.titleId = backend_defaults::kTitleId;
    s.secretKey = backend_defaults::kDeveloperSecretKey;
    return s;
}

MatchSettingsLoad LoadMatchSettings(const std::string& path,
                                    const std::map<std::string, std::string>& environment) {
    MatchSettingsLoad load{MatchSettings::Defaults(), ""};
    if (!path.empty()) {
        std::ifstream file(path);
        if (!file) {
            load.error = "cannot read the settings file " + path;
            return load;
        }
        std::string line;
        int number = 0;
        while (std::getline(file, line)) {
            ++number;
            const std::string text = Trim(line);
            if (text.empty() || text[0] == '#')
                continue;
            const size_t equals = text.find('=');
            if (equals == std::string::npos) {
                load.error = path + ":" + std::to_string(number) + ": expected name = value";
                return load;
            }
            const std::string error =
                Apply(load.settings, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
            if (!error.empty()) {
                load.error = path + ":" + std::to_string(number) + ": " + error;
                return load;
            }
        }
    }
    for (const char* name : kNames) {
        const auto found = environment.find(EnvironmentName(name));
        if (found == environment.end())
            continue;
        const std::string error = Apply(load.settings, name, found->second);
        if (!error.empty()) {
            load.error = EnvironmentName(name) + ": " + error;
            return load;
        }
    }
    return load;
}

std::map<std::string, std::string> ProcessEnvironment() {
    std::map<std::string, std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return env;
}

}  // namespace chess
