/*
 * Sorts the drawable piece kinds by rareness, zeroes the weight of a rareness whose list is empty,
 * and maps a uniform integer onto the weights that remain. The three steps depend on each other in
 * that order: the zeroed weight is what keeps a draw from landing on an empty list.
 */
#include "menu/new_piece_draw.h"

#include <algorithm>
#include <string>

#include "platform/log/log.h"

namespace chess {

const std::vector<PieceType>& PieceLists::Of(RarenessType rareness) const {
    switch (rareness) {
        case RarenessType::Rare:
            return rarePieceList;
        case RarenessType::Epic:
            return epicPieceList;
        case RarenessType::Common:
            break;
    }
    return commonPieceList;
}

PieceLists GeneratePiecesListsForGetting(const AllPieceTypeParameters& parameters) {
    PieceLists lists;
    for (const auto& [type, p] : parameters.piecesParameters) {
        if (type == PieceType::Pawn || type == PieceType::King)
            continue;
        switch (p.rarenessType) {
            case RarenessType::Common:
                lists.commonPieceList.push_back(type);
                break;
            case RarenessType::Rare:
                lists.rarePieceList.push_back(type);
                break;
            case RarenessType::Epic:
                lists.epicPieceList.push_back(type);
                break;
        }
    }
    return lists;
}

RarenessWeights DrawableWeights(const AllRarenessTypeParameters& rareness,
                                const PieceLists& lists) {
    const auto weightOf = [&](RarenessType type) {
        const RarenessTypeParameters* p = rareness.allRarenessTypeParameters.get(type);
        // A rareness missing from the table weighs 0, the same as a negative probability.
        const int weight = p ? std::max(p->probability, 0) : 0;
        if (weight > 0 && lists.Of(type).empty()) {
            log::Debug("No piece kinds of rareness " + std::string(ToName(type)));
            return 0;
        }
        return weight;
    };
    return {weightOf(RarenessType::Common), weightOf(RarenessType::Rare),
            weightOf(RarenessType::Epic)};
}

// With weights 70, 25 and 5, a draw of 69 gives Common, 70 to 94 Rare and 95 to 99 Epic. A weight
// of 0 leaves an empty interval, so an x within range cannot choose that rareness.
RarenessType RarenessOfDraw(int x, const RarenessWeights& weights) {
    if (x < weights.common)
        return RarenessType::Common;
    if (x < weights.common + weights.rare)
        return RarenessType::Rare;
    return RarenessType::Epic;
}

}  // namespace chess
