#pragma once
// How a bot finds its match through chess-backend, as the menu does: sign in by device id,
// then queue (falling back to a server against the AI when nobody comes in time), ask for a
// server against the AI at once, invite a friend through a lobby, or wait for a friend's
// invitation and accept it. The answer is where and how to connect.

#include <cstdint>
#include <optional>
#include <string>

#include "data/enums.h"

namespace chess::bot {

enum class BackendFlow { Queue, VsAI, Invite, Accept };

struct BackendFlowOptions {
    std::string backendUrl;
    std::string titleId;
    std::string deviceId;
    std::string displayName;  // set on the account when given
    BackendFlow flow = BackendFlow::Queue;
    std::string friendName;  // the invitee of Invite
    int rate = 1500;
    std::string buildId = "default";
    std::string region = "EastUs";
    int findLobbyInterval = 2;  // seconds between lobby polls
    int maxWaitSeconds = 0;     // 0: the menu's limit from the rating (queue), 60 (accept)
    int ticketPollSeconds = 7;  // the menu's interval between reads of the queue ticket
    std::string sourceAddress;  // the local address the backend requests leave from
};

struct MatchTarget {
    std::string host;
    uint16_t port = 0;
    MultiplayerMode mode = MultiplayerMode::GlobalClient;
    std::string sessionId;
    std::string accountId;
    bool vsFriend = false;
};

// Logs each step; on a failure logs "Error: " with the backend's report and answers nothing.
std::optional<MatchTarget> RunBackendFlow(const BackendFlowOptions& options);

}  // namespace chess::bot
