#pragma once
// The squad a hosted match server lets a player bring: exactly the squad stored for the
// account ("PiecesInSquad"), within the pieces it owns ("PiecesInStock"), and valid by the
// squad rules of the balance tables: one King, no stored pawns (the board places eight itself),
// `squadSize` pieces with the King, and a power (the pieces' values, King and pawns aside)
// that with the pawns' fixed 80 stays within maxSquadPower.

#include <optional>
#include <string>
#include <vector>

#include "data/records.h"

namespace chess {

// The pawns' share of a squad's power.
inline constexpr int kPawnsPower = 80;

// Why `squad` breaks the squad rules with `stock`, or nothing when it keeps them.
std::optional<std::string> CheckSquadRules(const PiecesAmount& squad, const PiecesAmount& stock,
                                           const AllPieceTypeParameters& pieces, int squadSize);

// Why the announced squad (in any order) is not `stored`, or nothing when it is.
std::optional<std::string> CheckAnnouncedSquad(const std::vector<PieceType>& announced,
                                               const PiecesAmount& stored);

}  // namespace chess
