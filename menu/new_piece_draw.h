#pragma once
// How a new piece is drawn, apart from any screen: the kinds that can be drawn, sorted into
// one list per rareness, and the rareness a uniform draw below the weights' sum chooses.
//
// Usage (NewPiecesManager::GetPiece):
//   PieceLists lists = GeneratePiecesListsForGetting(data.allPieceTypeParameters);
//   const RarenessWeights w = DrawableWeights(data.allRarenessTypeParameters, lists);
//   const RarenessType r = RarenessOfDraw(random.Range(0, w.Sum()), w);
//   const std::vector<PieceType>& list = lists.Of(r);

#include <vector>

#include "data/game_data.h"

namespace chess {

struct PieceLists {
    std::vector<PieceType> commonPieceList, rarePieceList, epicPieceList;
    const std::vector<PieceType>& Of(RarenessType rareness) const;
};

// The kinds of the pieces' table in its stored order, without the Pawn and the King, by
// their rareness (kinds of another rareness are left out).
PieceLists GeneratePiecesListsForGetting(const AllPieceTypeParameters& parameters);

// The integer weights of the three rarenesses.
struct RarenessWeights {
    int common = 0, rare = 0, epic = 0;
    int Sum() const { return common + rare + epic; }
};

// The weights of the rareness table; a rareness without kinds to draw weighs nothing (it
// logs "No piece kinds of rareness <Name>" when its weight is above 0), and so does a
// negative weight.
RarenessWeights DrawableWeights(const AllRarenessTypeParameters& rareness, const PieceLists& lists);

// The rareness of a draw x, 0 <= x < weights.Sum(): x below the common weight chooses Common,
// below common + rare Rare, else Epic.
RarenessType RarenessOfDraw(int x, const RarenessWeights& weights);

}  // namespace chess
