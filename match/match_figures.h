#pragma once
// What a match server counts for the operator: its agent reports these to the backend, which
// sums them over every server in its metrics.

#include <cstdint>

namespace chess {

struct MatchFigures {
    uint64_t matchesPlayed = 0;   // matches that reached their end
    uint64_t movesRelayed = 0;    // moves the server played and sent to the clients
    uint64_t refusedCalls = 0;    // remote calls the referee refused
    uint64_t playersDropped = 0;  // players whose connection ended before the match did

    bool operator==(const MatchFigures&) const = default;
};

}  // namespace chess
