#pragma once
// GameData owns the one instance of every shared record for the whole run. It is created
// with the process, filled from the asset files, and handed by reference to every component;
// nothing else holds record state.

#include "data/records.h"

namespace chess {

struct GameData {
    // Player records (asset content at start; sign-in and the cloud save overwrite them).
    MainData mainData;
    ProgressData progressData;
    UserData userData;
    GamePlayParameters gamePlayParameters;
    PiecesAmount piecesInStock;
    PiecesAmount piecesInSquad;
    BattlePassGainsIsGotten battlePassGainsIsGotten;

    // What a new account starts with.
    MainData newPlayerMainData;
    ProgressData newPlayerProgressData;  // deviation and volatility come from the before table
    PiecesAmount newPlayerStock;
    PiecesAmount newPlayerSquad;
    BattlePassGainsIsGotten newPlayerBattlePassGainsIsGotten;
    int startRate = 0;  // the rating a new player starts with (before table)

    // Content and balance.
    PiecesAmount defaultSquad;
    PiecesAmount aiStandardStock;
    PiecesAmount destroyConstraints;
    AllPieceTypeParameters allPieceTypeParameters;
    AllRarenessTypeParameters allRarenessTypeParameters;
    AllBoardFormatParameters allBoardFormatParameters;
    AllTutorialStagesParameters allTutorialStagesParameters;
    Gains gains;
    AINames aiNames;
    AIFriends aiFriends;
    AffiliateCodes affiliateCodes;

    GameData() = default;
    GameData(const GameData&) = delete;  // one instance per run, shared by reference
    GameData& operator=(const GameData&) = delete;
};

}  // namespace chess
