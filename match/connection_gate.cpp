/*
 * Decides which connections may stay in a match. A new one waits in silent_ with a deadline until
 * it announces a player, reclaims a seat, closes or is dropped. The closedReason_ callback is
 * asked up to three times, each time knowing more: with no candidate on connecting, with a blank
 * player on announcing, and with the real player before counting. Refusals go through Drop, which
 * leaves the actual disconnection to the end of the frame.
 */
#include "match/connection_gate.h"

#include "platform/log/log.h"

namespace chess {

// Gives the first reason that applies, or nullopt while the match is open. A null candidate stands
// for a connection that has not said who it is.
std::optional<std::string> MatchClosedReason(bool isGameEnded,
                                             const std::vector<MatchPlayer*>& counted,
                                             const MatchPlayer* candidate, bool areSeatsKept) {
    if (isGameEnded)
        return "the match has ended";
    // A connection may be a player of the match coming back to its seat.
    if (areSeatsKept && !candidate)
        return std::nullopt;
    if (counted.size() >= 2)
        return "the match has its players";
    // A player against the AI or in the tutorial has the match alone. One counted player at
    // Stage8x8 closes it, while one who has passed the tutorial and plays no AI leaves the second
    // seat open.
    if (counted.size() == 1 &&
        (counted[0]->vsAI || counted[0]->tutorialStage != TutorialStage::TutorialPassed))
        return "the match has its player";
    // Accounts are compared only when the candidate's id is known, so two players without one are
    // not taken for the same account.
    if (candidate && candidate->gameEndPlayerInfo.backendID)
        for (const MatchPlayer* player : counted)
            if (player->gameEndPlayerInfo.backendID == candidate->gameEndPlayerInfo.backendID)
                return "the account plays in this match already";
    // Reached only with a candidate, as null has left above. With kept seats a newcomer is refused
    // even when one player is counted at the moment.
    if (areSeatsKept)
        return "the match has its players";
    return std::nullopt;
}

ConnectionGate::ConnectionGate(Scheduler& scheduler, net::NetworkLayer& network,
                               GateSettings settings, ClosedReason closedReason)
    : scheduler_(scheduler),
      network_(network),
      settings_(settings),
      closedReason_(std::move(closedReason)) {
    accepted_ =
        network_.connectionAccepted.Subscribe([this](net::ConnectionId id) { OnAccepted(id); });
    stopped_ = network_.connectionStopped.Subscribe([this](net::ConnectionId id) {
        // A connection that closes by itself takes its deadline along, so the timer does not drop
        // it again later.
        if (auto it = silent_.find(id); it != silent_.end()) {
            it->second.Stop();
            silent_.erase(it);
        }
    });
}

void ConnectionGate::OnAccepted(net::ConnectionId connection) {
    // The client inside this process is neither judged nor given a deadline.
    if (connection == net::kLocalConnection)
        return;
    if (const auto reason = closedReason_(nullptr))
        return Drop(connection, *reason);
    // The oldest silent connection makes room for the new one.
    if (silent_.size() >= settings_.maxSilent && !silent_.empty()) {
        // The id is copied, since Drop erases the entry it comes from. With a limit of 3 and three
        // waiting, one leaves and the new one makes three again. With a limit of 0 the test for
        // empty keeps begin() from being read on an empty map, and the newcomer still gets in.
        const net::ConnectionId oldest = silent_.begin()->first;
        Drop(oldest, "too many connections wait for their announcement");
    }
    silent_[connection] = scheduler_.After(settings_.announceSeconds, [this, connection] {
        Drop(connection, "no player announced in time");
    });
}

bool ConnectionGate::OnAnnounced(net::ConnectionId connection) {
    // Whatever the verdict, the connection has spoken, so its deadline ends first.
    OnReclaiming(connection);
    // Judged as a player about to count whose account is not known yet.
    static const MatchPlayer kAnnounced;
    // The candidate is not null here, so under the rules of MatchClosedReason kept seats now
    // refuse a connection that OnAccepted let in as a possible returning player.
    if (const auto reason = closedReason_(&kAnnounced)) {
        Drop(connection, *reason);
        return false;
    }
    return true;
}

// Ends the wait without asking closedReason_, because a returning player takes a seat that the
// match already has.
void ConnectionGate::OnReclaiming(net::ConnectionId connection) {
    if (auto it = silent_.find(connection); it != silent_.end()) {
        it->second.Stop();
        silent_.erase(it);
    }
}

void ConnectionGate::OnRefused(net::ConnectionId connection, const std::string& reason) {
    Drop(connection, reason);
}

// Passes the real player, so rules about the account, such as the one against playing twice, can
// apply. On false the drop is already arranged.
bool ConnectionGate::MayCount(const MatchPlayer& player) {
    if (const auto reason = closedReason_(&player)) {
        Drop(player.connection, *reason);
        return false;
    }
    return true;
}

std::vector<net::ConnectionId> ConnectionGate::Silent() const {
    std::vector<net::ConnectionId> ids;
    for (const auto& [id, deadline] : silent_)
        ids.push_back(id);
    return ids;
}

// The entry goes at once, so Silent() and the limit stop counting this connection although it is
// cut later. A connection that is not silent is fine here. The local one loses its entry at most
// and is never cut. The delayed call holds its own copy of the reason, as the caller's string may
// be gone by the end of the frame.
void ConnectionGate::Drop(net::ConnectionId connection, const std::string& reason) {
    if (auto it = silent_.find(connection); it != silent_.end()) {
        it->second.Stop();
        silent_.erase(it);
    }
    if (connection == net::kLocalConnection)
        return;
    // Dropped after the call or event at hand, never from inside it.
    drops_.Add(scheduler_.AtEndOfFrame(
        [this, connection, reason] { network_.DropConnection(connection, reason); }));
}

}  // namespace chess
