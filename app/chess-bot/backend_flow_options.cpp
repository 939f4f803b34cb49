/*
 * Fills a BackendFlowArgs from the command line, then judges it as a whole. The setters bound by
 * AddBackendFlowOptions look only at their own value, so the options may come in any order. What
 * depends on several of them waits for FinishBackendFlowArgs, which has to run after the parse: it
 * sets enabled and returns a refusal or an empty string. The flows counter links the two, because
 * the flow field starts as Queue and can't show whether a flow was given.
 */
#include "app/chess-bot/backend_flow_options.h"

#include <arpa/inet.h>

#include "platform/backend/defaults.h"

namespace chess::bot {

const char* const kBackendFlowAbout =
    "Through chess-backend instead of --connect:\n"
    "  chess-bot --backend URL --device ID (--queue | --vs-ai | --invite FRIEND | --accept)\n"
    "            [--build ID] [--lobby-interval S] [--wait S] [--ticket-poll S]\n"
    "            [--source-address IP] [other options]\n"
    "signs in by device id (the account takes --name as its display name), then queues\n"
    "(against the AI on an allocated server when nobody comes in time), asks for a server\n"
    "against the AI, invites the player named FRIEND through a lobby, or accepts the first\n"
    "invitation to --name; then plays the match there. The queue's ticket is read every S\n"
    "seconds (--ticket-poll, 7 as in the menu); \"Matched after N ms\" tells how long it\n"
    "waited. --source-address sends the backend requests from that local IPv4 address (a\n"
    "load run spreads its bots over 127.0.0.x).\n";

namespace {

// A switch that picks the flow.
options::Option FlowSwitch(const char* name, const char* help, BackendFlow flow,
                           BackendFlowArgs& args) {
    // "false" is accepted but leaves flow and count alone; a value other than "true" or "false" is
    // refused. args is held by reference, so it must outlive the parse.
    return options::Custom(name, "", help, [&args, flow](const std::string& value) {
        if (value != "true")
            return value == "false";
        // A later flow overwrites an earlier one, but the count keeps both: --queue then --accept
        // leaves Accept with flows at 2, which FinishBackendFlowArgs refuses.
        args.options.flow = flow;
        ++args.flows;
        return true;
    });
}

}  // namespace

void AddBackendFlowOptions(options::OptionTable& table, BackendFlowArgs& args) {
    BackendFlowOptions& o = args.options;
    // No option sets the title id, so it is filled in here.
    o.titleId = backend_defaults::kTitleId;
    table.Add({
        options::Text("backend", "URL", "chess-backend, http:// or https://", o.backendUrl),
        options::Text("device", "ID", "the device id the bot signs in by", o.deviceId),
        FlowSwitch("queue", "queue for a match", BackendFlow::Queue, args),
        FlowSwitch("vs-ai", "ask for a server against the AI", BackendFlow::VsAI, args),
        options::Custom("invite", "FRIEND", "invite the player named FRIEND through a lobby",
                        [&args](const std::string& value) {
                            args.options.flow = BackendFlow::Invite;
                            args.options.friendName = value;
                            ++args.flows;
                            return true;
                        }),
        FlowSwitch("accept", "accept the first invitation to --name", BackendFlow::Accept, args),
        options::Text("build", "ID", "the match-server build", o.buildId),
        options::Number("lobby-interval", "S", "seconds between lobby polls, 1 to 3600",
                        o.findLobbyInterval, 1, 3600),
        options::Number("wait", "S", "the longest wait, 1 to 3600 seconds (0: the menu's)",
                        o.maxWaitSeconds, 1, 3600),
        options::Number("ticket-poll", "S", "seconds between reads of the queue ticket, 1 to 3600",
                        o.ticketPollSeconds, 1, 3600),
        options::Custom("source-address", "IP",
                        "the local IPv4 address the backend requests leave from",
                        [&o](const std::string& value) {
                            in_addr address{};
                            // inet_pton serves as a check only, returning 1 for a dotted IPv4
                            // address; "localhost" or "::1" is refused. The text itself is kept.
                            if (inet_pton(AF_INET, value.c_str(), &address) != 1)
                                return false;
                            o.sourceAddress = value;
                            return true;
                        }),
    });
}

std::string FinishBackendFlowArgs(BackendFlowArgs& args) {
    const BackendFlowOptions& o = args.options;
    // A URL, a device or a flow turns the backend on; --wait or --build alone does not.
    args.enabled = !o.backendUrl.empty() || args.flows > 0 || !o.deviceId.empty();
    if (!args.enabled)
        return {};
    if (!o.backendUrl.starts_with("http://") && !o.backendUrl.starts_with("https://"))
        return "--backend takes an http:// or https:// URL";
    if (o.deviceId.empty())
        return "--device ID is needed with --backend";
    // Catches none as well as several.
    if (args.flows != 1)
        return "give one of --queue, --vs-ai, --invite FRIEND, --accept";
    return {};
}

}  // namespace chess::bot
