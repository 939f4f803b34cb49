#pragma once
// Who may hold a connection to a match server, which plays one match. A new connection is
// dropped at once when the match takes no new player (it has its players, or it has ended);
// otherwise it must announce its player within a few seconds, and only a few connections may
// wait silent at a time (a newer one pushes out the oldest), so connections that never
// announce cannot fill the server's slots. A player that is refused (on a hosted server: not a
// member of the session, or a squad that breaks the rules) loses its connection at once, and
// so does a player whose admission finishes after the match closed. The client inside this
// process (the in-app modes) is never dropped.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "match/match_player.h"
#include "platform/net/network_layer.h"
#include "platform/net/signal.h"
#include "platform/schedule/scheduler.h"

namespace chess {

class GameManager;

struct GateSettings {
    double announceSeconds = 5;  // a connection silent this long is dropped
    size_t maxSilent = 4;        // connections that may wait for their announcement at once
};

class ConnectionGate {
  public:
    // Why the match takes no new player now, or nothing while it does; with a player about to
    // count, also why it may not be that one.
    using ClosedReason = std::function<std::optional<std::string>(const MatchPlayer* candidate)>;

    ConnectionGate(Scheduler& scheduler, net::NetworkLayer& network, GateSettings settings,
                   ClosedReason closedReason);
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // The player object of `connection` announced its player: false (and the connection goes)
    // when the match takes no new player.
    bool OnAnnounced(net::ConnectionId connection);
    // The player object of `connection` asks for a seat of the match back: it is no longer
    // silent (whether the seat is its own is the referee's question).
    void OnReclaiming(net::ConnectionId connection);
    // The player of `connection` was refused: the connection goes.
    void OnRefused(net::ConnectionId connection, const std::string& reason);
    // `player` is about to count for the match: false (and its connection goes) when the match
    // closed while it was being admitted, or its account plays in the match already.
    bool MayCount(const MatchPlayer& player);

    // The connections accepted and not yet announced, oldest first.
    std::vector<net::ConnectionId> Silent() const;

  private:
    void OnAccepted(net::ConnectionId connection);
    void Drop(net::ConnectionId connection, const std::string& reason);

    Scheduler& scheduler_;
    net::NetworkLayer& network_;
    GateSettings settings_;
    ClosedReason closedReason_;
    std::map<net::ConnectionId, RoutineHandle> silent_;  // ids grow: oldest first
    net::Subscription accepted_;
    net::Subscription stopped_;
    RoutineGroup drops_;
};

// The match server's rule: a match takes no new player once it has ended, or once it has its
// players (two people, or the one player of a match against the AI or of a tutorial board),
// and no second player of one account. Where the sides have seats kept for them
// (`areSeatsKept`), new connections are let in while the match lasts, since a player of it may
// come back on one, but no new player counts.
std::optional<std::string> MatchClosedReason(bool isGameEnded,
                                             const std::vector<MatchPlayer*>& counted,
                                             const MatchPlayer* candidate,
                                             bool areSeatsKept = false);

}  // namespace chess
