#pragma once
// The five texts of a player's saved data together, under their user-data keys: what the
// app's cloud save sends in one update and reads back from one answer.
//
// Usage:
//   client.UpdateUserData(WriteSavedTexts(SavedRecordsOf(data)), ...);
//   std::string failure;
//   if (auto records = ReadSavedTexts(answer, failure)) ...;

#include <array>
#include <map>
#include <optional>
#include <string>

#include "data/game_data.h"
#include "data/records.h"

namespace chess {

// The five texts, by number (the order they are listed and sent in).
enum class SavingSO : int {
    ProgressData = 0,
    MainData,
    PiecesInStock,
    PiecesInSquad,
    BattlePassGainsIsGotten
};
inline constexpr std::array<const char*, 5> kSavedTextKeys = {
    "ProgressData", "MainData", "PiecesInStock", "PiecesInSquad", "BattlePassGainsIsGotten"};

struct SavedRecords {
    ProgressData progressData;
    MainData mainData;
    PiecesAmount piecesInStock;
    PiecesAmount piecesInSquad;
    BattlePassGainsIsGotten battlePassGainsIsGotten;
};

// The player's live records, and what a new account starts with.
SavedRecords LiveRecords(const GameData& data);
SavedRecords NewPlayerRecords(const GameData& data);
// Copies the records into the player's live records.
void StoreLiveRecords(SavedRecords records, GameData& data);

std::map<std::string, std::string> WriteSavedTexts(const SavedRecords& records);

// All five texts read, or nullopt with `failure` naming the key that is missing or whose text
// cannot be read. Other keys of the answer are ignored.
std::optional<SavedRecords> ReadSavedTexts(const std::map<std::string, std::string>& texts,
                                           std::string& failure);

}  // namespace chess
