#include "ai/squad.h"

#include <algorithm>

#include "platform/log/log.h"

namespace chess {

namespace {

std::vector<PieceType> Candidates(const std::vector<PieceType>& piecesNotForAI) {
    std::vector<PieceType> candidates;
    for (int n = 0; n <= kPieceKindCount; ++n) {
        const auto kind = static_cast<PieceType>(n);
        if (kind == PieceType::Pawn || kind == PieceType::King)
            continue;
        if (std::find(piecesNotForAI.begin(), piecesNotForAI.end(), kind) != piecesNotForAI.end())
            continue;
        candidates.push_back(kind);
    }
    return candidates;
}

void EraseFirst(std::vector<PieceType>& list, PieceType kind) {
    auto it = std::find(list.begin(), list.end(), kind);
    if (it != list.end())
        list.erase(it);
}

// The entry the balancing replaces: MinPieceInSquad's (or MaxPieceInSquad's) answer when it is
// in the list. When every entry is at least as strong as a Queen (or at most as weak as a Pawn)
// that answer is the starting kind, absent from the list; removing nothing would make the list
// grow past the squad's size, and the board would leave its last entries (perhaps the King)
// off the home row. So the weakest (or strongest) entry present goes instead, the first of
// equals.
PieceType EntryToReplace(const AllPieceTypeParameters& parameters,
                         const std::vector<PieceType>& extra, bool weakest) {
    const PieceType answer =
        weakest ? MinPieceInSquad(parameters, extra) : MaxPieceInSquad(parameters, extra);
    if (std::find(extra.begin(), extra.end(), answer) != extra.end())
        return answer;
    PieceType result = extra.front();
    for (PieceType kind : extra) {
        const int value = PieceValue(parameters, kind);
        const int best = PieceValue(parameters, result);
        if (weakest ? value < best : value > best)
            result = kind;
    }
    return result;
}

void ShuffleWithNewSeed(std::vector<PieceType>& list, const AISquadInputs& inputs) {
    Random shuffleRandom(inputs.shuffleSeed ? inputs.shuffleSeed() : TickSeed16());
    Shuffle(list, shuffleRandom);
}

}  // namespace

int PieceValue(const AllPieceTypeParameters& parameters, PieceType kind) {
    const PieceTypeParameters* entry = parameters.piecesParameters.get(kind);
    return entry ? entry->value : 0;
}

int SquadPower(const AllPieceTypeParameters& parameters, const std::vector<PieceType>& squad) {
    int power = 0;
    for (PieceType kind : squad)
        power += PieceValue(parameters, kind);
    return power;
}

PieceType MinPieceInSquad(const AllPieceTypeParameters& parameters,
                          const std::vector<PieceType>& squad) {
    PieceType result = PieceType::Queen;
    for (PieceType kind : squad)
        if (kind != PieceType::King &&
            PieceValue(parameters, kind) < PieceValue(parameters, result))
            result = kind;
    return result;
}

PieceType MaxPieceInSquad(const AllPieceTypeParameters& parameters,
                          const std::vector<PieceType>& squad) {
    PieceType result = PieceType::Pawn;
    for (PieceType kind : squad)
        if (kind != PieceType::King &&
            PieceValue(parameters, kind) > PieceValue(parameters, result))
            result = kind;
    return result;
}

AISquadResult BuildAISquad(const AISquadInputs& inputs, const std::vector<PieceType>& stock,
                           Random& random) {
    AISquadResult result;

    // Step 1. Count the player's special pieces, each copy counted, at most seven.
    int k = 0;
    for (PieceType kind : stock)
        if (!inputs.standartStock.pieceTypeAmount.contains(kind))
            ++k;
    k = std::min(k, kMaxSpecialPiecesInAISquad);
    result.replaced = k;

    // Step 2. The standard squad, shuffled, without its King and its first k entries.
    std::vector<PieceType> base;
    for (const auto& [kind, count] : inputs.standartStock.pieceTypeAmount)
        for (int i = 0; i < count; ++i)
            base.push_back(kind);
    ShuffleWithNewSeed(base, inputs);
    EraseFirst(base, PieceType::King);
    base.erase(base.begin(), base.begin() + std::min<size_t>(static_cast<size_t>(k), base.size()));
    const int a = SquadPower(inputs.parameters, base);

    // Step 3. Draw k special kinds.
    const std::vector<PieceType> candidates = Candidates(inputs.piecesNotForAI);
    auto draw = [&] {
        return candidates[static_cast<size_t>(
            random.Range(0, static_cast<int>(candidates.size())))];
    };
    std::vector<PieceType> extra;
    if (!candidates.empty())
        for (int i = 0; i < k; ++i)
            extra.push_back(draw());

    // Step 4. Redraw the weakest or the strongest until their power lies in [low, f].
    if (k > 0 && !candidates.empty()) {
        const int f = inputs.parameters.maxSquadPower - a - 80;
        const int low = f * (4 * k + 68) / 100;
        for (;;) {
            const int d = SquadPower(inputs.parameters, extra);
            if (d >= low && d <= f)
                break;
            if (result.balancingRounds == kMaxSquadBalancingRounds) {
                result.balancingCut = true;
                log::Debug("AISquad: balancing stopped, the last draw is kept");
                break;
            }
            ++result.balancingRounds;
            EraseFirst(extra, EntryToReplace(inputs.parameters, extra, d < low));
            extra.push_back(draw());
        }
    }

    // Step 5. Append the specials and the King, and shuffle again.
    base.insert(base.end(), extra.begin(), extra.end());
    base.push_back(PieceType::King);
    ShuffleWithNewSeed(base, inputs);
    result.squad = std::move(base);
    return result;
}

}  // namespace chess
