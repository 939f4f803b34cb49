/*
 * Turns match-making values into text for the backend and the menu, and lobby text back into match
 * parameters, keeping no state between calls. ServerLobbyData and FriendMatchFromLobbyData form a
 * round trip: the invitee's server goes into the lobby under three keys, and parameters come back
 * only when all three are present and the port is valid.
 */
#include "matchmaking/match_making_rules.h"

#include <algorithm>
#include <charconv>

#include "platform/text/filter_text.h"

namespace chess {

namespace {

constexpr const char* kAddressKey = "Address";
constexpr const char* kPortKey = "Port";
constexpr const char* kSessionKey = "SessionID";

// from_chars stops at the first character that is not a digit, so comparing end with the end of
// the text rejects "80a"; empty text gives an error.
std::optional<uint16_t> ParsePort(const std::string& text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port <= 0 || port > 65535)
        return std::nullopt;
    return static_cast<uint16_t>(port);
}

}  // namespace

// A rating of 1250 gives 35 s and 2000 gives 70 s; at 500 or below the floor of 7 s applies.
int MaxWaitingTime(int rate) {
    const float limit = static_cast<float>(rate - 500) / 1500.0f * 70.0f;
    return std::max(7, static_cast<int>(limit));
}

std::string WaitingTimeText(int seconds) {
    return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
}

std::string InvitationsFilter(const std::string& displayName) {
    return std::string(kInviteeKey) + " eq " + QuoteFilterText(displayName);
}

// displayName is the invitee and friendName the inviter; swapped, the filter would find this
// player's own invitations to the friend.
std::string InvitationFromFilter(const std::string& displayName, const std::string& friendName) {
    return InvitationsFilter(displayName) + " and " + kInviterKey + " eq " +
           QuoteFilterText(friendName);
}

std::map<std::string, std::string> ServerLobbyData(const MultiplayerServer& server) {
    return {{kAddressKey, server.serverDetails.ipv4Address},
            {kPortKey, std::to_string(server.serverDetails.port)},
            {kSessionKey, server.sessionId}};
}

std::optional<GamePlayParameters> FriendMatchFromLobbyData(
    const std::map<std::string, std::string>& lobbyData, const GamePlayParameters& current) {
    const auto session = lobbyData.find(kSessionKey);
    const auto address = lobbyData.find(kAddressKey);
    const auto port = lobbyData.find(kPortKey);
    if (session == lobbyData.end() || address == lobbyData.end() || port == lobbyData.end())
        return std::nullopt;
    const std::optional<uint16_t> number = ParsePort(port->second);
    if (!number)
        return std::nullopt;
    // Starts from a copy so that fields the lobby does not carry keep their current values.
    GamePlayParameters parameters = current;
    parameters.sessionID = session->second;
    parameters.address = address->second;
    parameters.port = *number;
    parameters.multiplayerMode = MultiplayerMode::GlobalClient;
    parameters.vsFriend = true;
    return parameters;
}

}  // namespace chess
