#pragma once
// A rated match against the AI played on the server inside the app, as the app hands it to the
// backend when it ends: both squads in board order, the player's colour, the AI's rating, every
// move in order with its randomParameter, and the end the app's server reached. The backend
// replays it on its own board (in_app_game_replay.h) before it stores anything, so the app needs
// no key of the server's.
//
// JSON form (one object, numbers for the enumerations as on the wire):
//   {"whiteSquad": [KIND, ...], "blackSquad": [KIND, ...], "playerColor": COLOR,
//    "aiRate": N, "moves": [[startRow, startColumn, targetRow, targetColumn,
//    randomParameter], ...], "loseColor": COLOR, "gameEndReason": REASON,
//    "whitePositionValue": N}

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "board/move.h"
#include "data/enums.h"

namespace chess {

struct GameRecord {
    std::vector<PieceType> whiteSquad;
    std::vector<PieceType> blackSquad;
    GameColor playerColor = GameColor::Neither;
    int aiRate = 0;
    std::vector<BoardMove> moves;
    GameColor loseColor = GameColor::Neither;
    GameEndReason gameEndReason = GameEndReason::Draw;
    int whitePositionValue = 0;
    bool operator==(const GameRecord&) const = default;
};

// Bounds of a record a reader takes: no squad on the largest board holds more, and no match
// within its hour lasts longer.
inline constexpr size_t kMaxRecordedSquad = 64;
inline constexpr size_t kMaxRecordedMoves = 4096;

nlohmann::json WriteGameRecord(const GameRecord& record);

// The record of a JSON object in the form above; nothing (and `error` naming the member) when
// a member is missing, of the wrong type, outside its enumeration or its bounds.
std::optional<GameRecord> ReadGameRecord(const nlohmann::json& text, std::string& error);

}  // namespace chess
