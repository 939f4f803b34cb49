#pragma once
// The seven balance-table converters. Each reads one table in its fixed layout into the records
// it fills and answers what else the table decides (notices, the play control, matchmaking
// fields) as values, so that the menu's table loader applies those to its screen and components.
//
// Every converter stops at the first row it cannot read (a missing row or cell, a text where a
// number is expected, a kind or class without an entry, a repeated name): what the rows before
// set stays, the rest of the table is not applied, and `completed` stays false. A row is read
// whole before anything of it is applied. The AI-name and referral tables empty their map or
// list first.

#include <cstddef>
#include <optional>
#include <string>

#include "data/balance_table.h"
#include "data/enums.h"
#include "data/records.h"

namespace chess {

// How far a converter came.
struct ConversionOutcome {
    bool completed = false;
    size_t stoppedAtRow = 0;  // the first unreadable row, when not completed
    std::string failure;      // what was wrong with that row, for the log
};

// Before table (key-value): service state, start rating, deviation, volatility, lowest version.
struct BeforeBackendResult : ConversionOutcome {
    std::optional<bool> showMaintenanceNotice;  // row 1 read: shown exactly when it is "0"
    std::optional<bool> showUpdateNotice;       // row 5 read: shown when appVersion is below it
    bool raiseStartDataChecked = false;         // the whole table was applied
};
BeforeBackendResult ConvertTableToParametersBeforeBackendLoader(const Table& table, int appVersion,
                                                                int& startRate,
                                                                ProgressData& progressDataStart);

// AI names (list): name in column 0, the rating shown for it in column 1.
ConversionOutcome ConvertTableToAINames(const Table& table, AINames& aiNames);

// Pieces (list): kind number in column 1, value in column 2, rareness number in column 3.
ConversionOutcome ConvertTableToPiecesBalance(const Table& table,
                                              AllPieceTypeParameters& allPieceTypeParameters);

// Rareness (list): class number in column 1, probability, createCost, destroyValue after it.
ConversionOutcome ConvertTableToRarenessBalance(
    const Table& table, AllRarenessTypeParameters& allRarenessTypeParameters);

// Other parameters (key-value): play switch, match-server build, visualKingValue,
// maxSquadPower, rateLimit.
struct OtherParametersResult : ConversionOutcome {
    std::optional<MultiplayerMode> multiplayerMode;  // row 1 read
    std::optional<std::string> buildID;              // row 2 read
    bool enablePlayButton = false;                   // the whole table was applied
};
OtherParametersResult ConvertTableToOtherParameters(const Table& table,
                                                    AllPieceTypeParameters& allPieceTypeParameters,
                                                    GamePlayParameters& gamePlayParameters);

// Referral codes (list): column 0 of every row from row 1 on. Every row has a column 0, so
// this table always completes.
ConversionOutcome ConvertTableToAffiliateCodes(const Table& table, AffiliateCodes& affiliateCodes);

// After table (key-value, rows 1 to 4): season text, shop date text, tester build, tester name.
struct AfterBackendResult : ConversionOutcome {
    std::optional<std::string> battlePassDate;          // row 1 read: for the track refresh check
    std::optional<std::string> shopBattlePassDateText;  // row 2 read
    std::optional<std::string> testerBuildID;  // row 4 read and it names this player: the build
};
AfterBackendResult ConvertTableToParametersAfterBackendLoader(const Table& table,
                                                              const UserData& userData);

}  // namespace chess
