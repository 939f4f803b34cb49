/*
 * Gathers the five saved records from the game data, turns them into texts under their keys, and
 * reads such texts back. Both directions go through SavedRecords, so a reader holds a complete set
 * before StoreLiveRecords touches the live data. Reading goes text by text in the enum's order and
 * stops at the first one that is missing or unreadable.
 */
#include "data/saved_texts.h"

#include "data/battle_pass_text.h"
#include "data/main_data_text.h"
#include "data/pieces_amount_text.h"
#include "data/progress_text.h"

namespace chess {

namespace {

// The enum's number is the index into the key table, so both lists must keep the same order:
// PiecesInStock is 2 and picks the third key.
const char* Key(SavingSO text) {
    return kSavedTextKeys[static_cast<size_t>(text)];
}

// Reads one text into `out`; false, with the failure named, when it is missing or unreadable.
template <typename Record, typename Read>
bool ReadOne(const std::map<std::string, std::string>& texts, SavingSO which, Read read,
             Record& out, std::string& failure) {
    const auto found = texts.find(Key(which));
    if (found == texts.end()) {
        failure = std::string("the saved data has no ") + Key(which);
        return false;
    }
    // The text is parsed into a separate record and moved over only on success, so a failure
    // leaves `out` as it was.
    auto record = read(found->second);
    if (!record) {
        failure = std::string("the saved ") + Key(which) + " cannot be read";
        return false;
    }
    out = std::move(*record);
    return true;
}

}  // namespace

SavedRecords LiveRecords(const GameData& data) {
    // The values are matched to the members by position. Stock and squad share a type, so swapping
    // them would still compile.
    return {data.progressData, data.mainData, data.piecesInStock, data.piecesInSquad,
            data.battlePassGainsIsGotten};
}

SavedRecords NewPlayerRecords(const GameData& data) {
    return {data.newPlayerProgressData, data.newPlayerMainData, data.newPlayerStock,
            data.newPlayerSquad, data.newPlayerBattlePassGainsIsGotten};
}

void StoreLiveRecords(SavedRecords records, GameData& data) {
    data.progressData = std::move(records.progressData);
    data.mainData = std::move(records.mainData);
    data.piecesInStock = std::move(records.piecesInStock);
    data.piecesInSquad = std::move(records.piecesInSquad);
    data.battlePassGainsIsGotten = std::move(records.battlePassGainsIsGotten);
}

std::map<std::string, std::string> WriteSavedTexts(const SavedRecords& records) {
    return {
        {Key(SavingSO::ProgressData), WriteProgressText(records.progressData)},
        {Key(SavingSO::MainData), WriteMainDataText(records.mainData)},
        {Key(SavingSO::PiecesInStock), WritePiecesAmountText(records.piecesInStock)},
        {Key(SavingSO::PiecesInSquad), WritePiecesAmountText(records.piecesInSquad)},
        {Key(SavingSO::BattlePassGainsIsGotten),
         WriteBattlePassText(records.battlePassGainsIsGotten)},
    };
}

std::optional<SavedRecords> ReadSavedTexts(const std::map<std::string, std::string>& texts,
                                           std::string& failure) {
    SavedRecords records;
    // The && chain ends at the first failure, so `failure` names the earliest bad key in this
    // order, and the partly filled records are dropped.
    if (ReadOne(texts, SavingSO::ProgressData, ReadProgressText, records.progressData, failure) &&
        ReadOne(texts, SavingSO::MainData, ReadMainDataText, records.mainData, failure) &&
        ReadOne(texts, SavingSO::PiecesInStock, ReadPiecesAmountText, records.piecesInStock,
                failure) &&
        ReadOne(texts, SavingSO::PiecesInSquad, ReadPiecesAmountText, records.piecesInSquad,
                failure) &&
        ReadOne(texts, SavingSO::BattlePassGainsIsGotten, ReadBattlePassText,
                records.battlePassGainsIsGotten, failure))
        return records;
    return std::nullopt;
}

}  // namespace chess
