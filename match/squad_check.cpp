/*
 * Decides by piece counts whether a squad may play, returning the reason for the first rule found
 * broken, or nullopt. CheckSquadRules judges a squad against the stock and the balance values,
 * while CheckAnnouncedSquad only compares two squads; neither relies on the other having run.
 */
#include "match/squad_check.h"

#include <map>

namespace chess {

namespace {

int Count(const PiecesAmount& amount, PieceType kind) {
    const int* count = amount.pieceTypeAmount.get(kind);
    return count ? *count : 0;
}

}  // namespace

std::optional<std::string> CheckSquadRules(const PiecesAmount& squad, const PiecesAmount& stock,
                                           const AllPieceTypeParameters& pieces, int squadSize) {
    if (Count(squad, PieceType::King) != 1)
        return "the squad must hold exactly one King";
    if (Count(squad, PieceType::Pawn) != 0)
        return "the squad's pawns are not stored";
    int size = 0;
    int power = 0;
    for (const auto& [kind, count] : squad.pieceTypeAmount) {
        // Zero and negative entries count as absent, so they cannot lower the size or the power.
        if (count <= 0)
            continue;
        size += count;
        // The King counts towards the size but adds no power and is not looked up in the stock.
        if (kind == PieceType::King)
            continue;
        const PieceTypeParameters* parameters = pieces.piecesParameters.get(kind);
        if (!parameters)
            return "the squad holds " + std::string(ToName(kind)) + ", which is not a piece kind";
        if (count > Count(stock, kind))
            return "the squad holds more " + std::string(ToName(kind)) + " than the stock";
        power += count * parameters->value;
    }
    if (size != squadSize)
        return "the squad holds " + std::to_string(size) + " pieces, not " +
               std::to_string(squadSize);
    // Pieces worth 110 give 110 + 80 = 190, which passes a maxSquadPower of 190 and fails one of
    // 189.
    if (power + kPawnsPower > pieces.maxSquadPower)
        return "the squad's power " + std::to_string(power + kPawnsPower) +
               " is above maxSquadPower " + std::to_string(pieces.maxSquadPower);
    return std::nullopt;
}

std::optional<std::string> CheckAnnouncedSquad(const std::vector<PieceType>& announced,
                                               const PiecesAmount& stored) {
    std::map<PieceType, int> counts;
    for (PieceType kind : announced)
        ++counts[kind];
    // Reading counts[kind] adds a zero entry for a stored kind that was not announced, so a
    // missing piece shows up as a difference.
    for (const auto& [kind, count] : stored.pieceTypeAmount)
        if (std::max(count, 0) != counts[kind])
            return "the announced squad is not the stored one";
    // Catches announced kinds that have no stored entry: one extra Rook passes the loop above but
    // is 1 against 0 here.
    for (const auto& [kind, count] : counts)
        if (count != std::max(Count(stored, kind), 0))
            return "the announced squad is not the stored one";
    return std::nullopt;
}

}  // namespace chess
