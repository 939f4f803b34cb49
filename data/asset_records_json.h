#pragma once
// The JSON forms of the records that the asset files hold. Every field must be given (a typo
// must not silently fall back to a default) and unknown members are refused. Enumeration
// values are written as their names; a PiecesAmount is an object from kind name to count in
// board order, like the cloud texts.

#include "data/asset_json.h"
#include "data/records.h"

namespace chess {

PiecesAmount ReadPiecesAmount(const JsonNode& node);
MainData ReadMainData(const JsonNode& node);
ProgressData ReadProgressData(const JsonNode& node);
BattlePassGainsIsGotten ReadBattlePassGainsIsGotten(const JsonNode& node);
FullPieceInfo ReadFullPieceInfo(const JsonNode& node);

}  // namespace chess
