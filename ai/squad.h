#pragma once
// The AI's squad: the standard squad with as many of its pieces replaced by special kinds as the
// player owns special pieces (at most seven), the replacements drawn at random and balanced so
// their total power stays just below the squad-power limit.

#include <cstdint>
#include <functional>
#include <vector>

#include "data/enums.h"
#include "data/records.h"
#include "platform/random/random.h"

namespace chess {

// Rounds of the balancing draw before the last draw is kept as it is: data whose values allow
// no draw inside the band would otherwise loop forever.
inline constexpr int kMaxSquadBalancingRounds = 1000;
// The most replacements a squad gets, however many special pieces the player owns.
inline constexpr int kMaxSpecialPiecesInAISquad = 7;

// The value of a kind from the balance table; a kind without an entry counts 0.
int PieceValue(const AllPieceTypeParameters& parameters, PieceType kind);

// The sum of the values of all entries, the King included.
int SquadPower(const AllPieceTypeParameters& parameters, const std::vector<PieceType>& squad);

// The weakest entry that is not a King, starting from Queen (ties keep the earlier result).
PieceType MinPieceInSquad(const AllPieceTypeParameters& parameters,
                          const std::vector<PieceType>& squad);
// The strongest entry that is not a King, starting from Pawn (ties keep the earlier result).
PieceType MaxPieceInSquad(const AllPieceTypeParameters& parameters,
                          const std::vector<PieceType>& squad);

// Everything the squad is built from.
struct AISquadInputs {
    const AllPieceTypeParameters& parameters;
    const PiecesAmount& standartStock;
    const std::vector<PieceType>& piecesNotForAI;
    // Seeds each of the two shuffles (the low 16 bits of the time in ticks in the game).
    std::function<uint64_t()> shuffleSeed;
};

// What the build did besides the squad, for the caller's log and for tests.
struct AISquadResult {
    std::vector<PieceType> squad;
    int replaced = 0;           // k: the number of special kinds put in
    int balancingRounds = 0;    // draws made by the balancing loop
    bool balancingCut = false;  // the loop reached its bound and kept the last draw
};

// Builds the squad for a player whose stock (one entry per owned piece) is `stock`; `random`
// draws the special kinds.
AISquadResult BuildAISquad(const AISquadInputs& inputs, const std::vector<PieceType>& stock,
                           Random& random);

}  // namespace chess
