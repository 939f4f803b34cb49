#include "app/chess-bot/backend_flow_options.h"

#include <charconv>

#include "platform/backend/defaults.h"

namespace chess::bot {

const char* const kBackendFlowUsage =
    "Through chess-backend instead of --connect:\n"
    "  chess-bot --backend URL --device ID (--queue | --vs-ai | --invite FRIEND | --accept)\n"
    "            [--build ID] [--lobby-interval S] [--wait S] [other options]\n"
    "signs in by device id (the account takes --name as its display name), then queues\n"
    "(against the AI on an allocated server when nobody comes in time), asks for a server\n"
    "against the AI, invites the player named FRIEND through a lobby, or accepts the first\n"
    "invitation to --name; then plays the match there.\n";

namespace {

bool Seconds(const std::string& text, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 3600)
        return false;
    out = value;
    return true;
}

}  // namespace

BackendFlowArgs TakeBackendFlowArgs(std::vector<std::string>& args) {
    BackendFlowArgs parsed;
    BackendFlowOptions& o = parsed.options;
    o.titleId = backend_defaults::kTitleId;
    std::vector<std::string> rest;
    int flows = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--queue" || arg == "--vs-ai" || arg == "--accept") {
            o.flow = arg == "--queue"   ? BackendFlow::Queue
                     : arg == "--vs-ai" ? BackendFlow::VsAI
                                        : BackendFlow::Accept;
            ++flows;
            continue;
        }
        const bool takesValue = arg == "--backend" || arg == "--device" || arg == "--invite" ||
                                arg == "--build" || arg == "--lobby-interval" || arg == "--wait";
        if (!takesValue) {
            rest.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            parsed.error = "missing value after " + arg;
            return parsed;
        }
        const std::string& value = args[++i];
        if (arg == "--backend") {
            parsed.enabled = true;
            o.backendUrl = value;
        } else if (arg == "--device") {
            o.deviceId = value;
        } else if (arg == "--invite") {
            o.flow = BackendFlow::Invite;
            o.friendName = value;
            ++flows;
        } else if (arg == "--build") {
            o.buildId = value;
        } else if (arg == "--lobby-interval" && !Seconds(value, o.findLobbyInterval)) {
            parsed.error = "--lobby-interval takes seconds from 1 to 3600";
            return parsed;
        } else if (arg == "--wait" && !Seconds(value, o.maxWaitSeconds)) {
            parsed.error = "--wait takes seconds from 1 to 3600";
            return parsed;
        }
    }
    if (parsed.enabled || flows > 0 || !o.deviceId.empty()) {
        if (!o.backendUrl.starts_with("http://") && !o.backendUrl.starts_with("https://"))
            parsed.error = "--backend takes an http:// or https:// URL";
        else if (o.deviceId.empty())
            parsed.error = "--device ID is needed with --backend";
        else if (flows != 1)
            parsed.error = "give one of --queue, --vs-ai, --invite FRIEND, --accept";
        parsed.enabled = true;
    }
    args = std::move(rest);
    return parsed;
}

}  // namespace chess::bot
