#pragma once
// The shared data records: plain structs with public fields in declaration order. Each exists
// once per run (owned by GameData) and every component holds a reference to that instance.
// The cloud-save texts use these field names.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/date_time.h"
#include "data/enums.h"
#include "data/ordered_map.h"

namespace chess {

// The player's settings and menu progress; cloud key "MainData".
struct MainData {
    TutorialStage tutorialStage = TutorialStage::Stage1x8;
    int dustAmount = 0;
    std::string battlePassDateUpdate;
    float soundVolume = 1.0f;
    bool isShowPossibleMoves = true;
    bool isFriendCanInviteToFight = true;
    bool isCurrentAccountLinked = false;
    std::string affiliateCode;
    bool isReviewRequireShowed = false;
    bool isNewerShowReviewAgain = false;
    bool operator==(const MainData&) const = default;
};

// Glicko-2 deviation and volatility; the rating itself is the statistic "Rate".
struct ExtraRatingInfo {
    double ratingDeviation = 0;
    double volatility = 0;
    bool operator==(const ExtraRatingInfo&) const = default;
};

// The daily win bonus of the rewards track.
struct Multiplier {
    DateTime rechargeDate;
    int multiplier = 0;
    bool operator==(const Multiplier&) const = default;
};

// Progress the match server also writes; cloud key "ProgressData".
struct ProgressData {
    int battlePassPoints = 0;
    ExtraRatingInfo extraRatingInfo;
    Multiplier multiplier;
    bool isReviewRequired = false;
    bool operator==(const ProgressData&) const = default;
};

// The signed-in player's identity and statistics (from sign-in and the statistics).
struct UserData {
    std::string entityId;
    std::string backendId;
    std::string displayName;
    int rate = 0;
    int wins = 0;
    int losses = 0;
    bool isTest = false;
    bool operator==(const UserData&) const = default;
};

// What the menu hands to the match scene.
struct GamePlayParameters {
    MultiplayerMode multiplayerMode = MultiplayerMode::LocalvsAI;
    uint16_t port = 0;
    std::string address;
    std::string sessionID;
    bool vsFriend = false;
    int rateLimit = 0;
    bool operator==(const GamePlayParameters&) const = default;
};

// A count of pieces by kind; a kind may have no entry.
struct PiecesAmount {
    OrderedMap<PieceType, int> pieceTypeAmount;
    bool operator==(const PiecesAmount&) const = default;
};

// One place of an example board in a piece description.
struct PlaceInfo {
    PieceType pieceType = PieceType::Neither;
    GameColor gameColor = GameColor::Neither;
    bool isLegalPlace = false;
    bool isPlaceSelected = false;
    bool isLastMove = false;
    bool operator==(const PlaceInfo&) const = default;
};

// One 8x8 example board; raw1 is the first row the description lays out. An absent entry
// is an empty, unmarked place.
struct BoardInfo {
    using Row = std::vector<std::optional<PlaceInfo>>;
    Row raw1, raw2, raw3, raw4, raw5, raw6, raw7, raw8;
    bool operator==(const BoardInfo&) const = default;
};

// The rows of an example board by index 0..7 (raw1..raw8).
inline std::array<const BoardInfo::Row*, 8> BoardInfoRows(const BoardInfo& b) {
    return {&b.raw1, &b.raw2, &b.raw3, &b.raw4, &b.raw5, &b.raw6, &b.raw7, &b.raw8};
}
inline std::array<BoardInfo::Row*, 8> BoardInfoRows(BoardInfo& b) {
    return {&b.raw1, &b.raw2, &b.raw3, &b.raw4, &b.raw5, &b.raw6, &b.raw7, &b.raw8};
}

// The content of a piece's description: paragraphs (string keys) and, for each empty entry
// of pieceText, the next example board.
struct FullPieceInfo {
    std::vector<BoardInfo> pieceBoardExamples;
    std::vector<std::string> pieceText;
    bool operator==(const FullPieceInfo&) const = default;
};

// Balance and content of one piece kind.
struct PieceTypeParameters {
    std::string pieceBackground;  // image id
    std::string pieceFrame;       // image id
    std::string pieceNameKey;
    int value = 0;
    RarenessType rarenessType = RarenessType::Common;
    FullPieceInfo fullPieceInfo;
    bool operator==(const PieceTypeParameters&) const = default;
};

struct AllPieceTypeParameters {
    int maxSquadPower = 0;
    int visualKingValue = 0;
    OrderedMap<PieceType, PieceTypeParameters> piecesParameters;
};

struct RarenessTypeParameters {
    int destroyValue = 0;
    int createCost = 0;
    int probability = 0;
    bool operator==(const RarenessTypeParameters&) const = default;
};

struct AllRarenessTypeParameters {
    OrderedMap<RarenessType, RarenessTypeParameters> allRarenessTypeParameters;
};

struct BoardFormatParameters {
    int boardNumbersCount = 8;  // rows
    int boardSymbolsCount = 8;  // columns
    bool operator==(const BoardFormatParameters&) const = default;
};

struct AllBoardFormatParameters {
    OrderedMap<BoardFormat, BoardFormatParameters> boardFormatParameters;
};

// One tutorial match; without playerSquad the board uses its fixed set-up for the format.
struct TutorialStageParameters {
    std::optional<PiecesAmount> playerSquad;
    std::optional<PiecesAmount> aiSquad;
    BoardFormat boardFormat = BoardFormat::_8x8;
};

struct AllTutorialStagesParameters {
    OrderedMap<TutorialStage, TutorialStageParameters> allTutorialStagesParameters;
};

struct Gain {
    int progressNeed = 0;
};

struct Gains {
    OrderedMap<GainID, Gain> gains;
};

// For each rewards-track step, the kind received, or Neither while not taken.
struct BattlePassGainsIsGotten {
    OrderedMap<GainID, PieceType> battlePassGainsIsGotten;
    bool operator==(const BattlePassGainsIsGotten&) const = default;
};

// AI names and the rating shown for each when listed as a friend.
struct AINames {
    OrderedMap<std::string, int> aiNames;
};

struct AIFriends {
    std::vector<std::string> aiFriends;
};

struct AffiliateCodes {
    std::vector<std::string> affiliateCodes;
};

}  // namespace chess
