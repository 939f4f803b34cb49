/*
 * Defines the numbered enumerations and the lookups between value, number and name that the table
 * and save-text readers use. ToName, FromName and FromNumber are templates that walk the span from
 * EnumNames, so one body serves each enumeration that has a name table. The readers turn outside
 * input into an enumeration through FromName or FromNumber, which answer nullopt for unknown
 * input, whereas ToNumber is a plain cast.
 */
#pragma once
// The game's enumerations with their fixed numbers, and their names. The numbers travel on the
// wire and the names appear in the cloud-save texts, so neither may ever change.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace chess {

enum class PieceType : int32_t {
    Neither = 0,
    Pawn = 1,
    Knight = 2,
    Bishop = 3,
    Rook = 4,
    Queen = 5,
    King = 6,
    Briber = 7,
    Miner = 8,
    MadKnight = 9,
    Princess = 10,
    Spy = 11,
    Assassin = 12,
    Bomber = 13,
    Prince = 14,
    ExtraKing = 15,
    Diplomat = 16,
    Paratroopers = 17,
    General = 18,
    Sergeant = 19,
    Officer = 20,
    Bow = 21,
    Crossbow = 22,
    Cannon = 23,
    Missionary = 24,
    Courtier = 25,
    Jester = 26,
    Spartan = 27,
    Bull = 28,
    Camel = 29,
    Warship = 30,
    MerchantShip = 31,
    Pegasus = 32,
    Griffin = 33,
    Phoenix = 34,
    Dragon = 35,
};
// Equals the number of Dragon because the kinds run from 1 to 35 without a gap; a new kind must
// raise it.
inline constexpr int kPieceKindCount = 35;  // every kind but Neither

enum class GameColor : int32_t { Neither = 0, Black = 1, White = 2 };
enum class BoardFormat : int32_t { _8x8 = 0, _1x8 = 1, _4x8 = 2 };
// Starts at 1, so a zeroed value names no class.
enum class RarenessType : int32_t { Common = 1, Rare = 2, Epic = 3 };
enum class GameEndReason : int32_t { KingIsDefeated = 0, Resign = 1, Draw = 2, Disconnect = 3 };
enum class MultiplayerMode : int32_t {
    LocalClient = 0,
    LocalHost = 1,
    LocalServer = 2,
    GlobalvsAI = 3,
    LocalvsAI = 4,
    GlobalClient = 5,
};
enum class TutorialStage : int32_t {
    Stage1x8 = 0,
    Stage4x8_1 = 1,
    Stage4x8_2 = 2,
    Stage8x8 = 3,
    TutorialInfo = 4,
    NewPieceTab = 5,
    GetNewPiece = 6,
    CloseNewPiece = 7,
    FuturePieces = 8,
    StartGameTab = 9,
    ChangeSquad = 10,
    ShowNewPieceInfo = 11,
    CheckDecription = 12,
    HidePieceInfo = 13,
    SquadResources1 = 14,
    IncreaseNewPieceAmount = 15,
    SquadResources2 = 16,
    DecreaseBishopAmount = 17,
    SquadResources3 = 18,
    SaveSquad = 19,
    GameCyscleInfo = 20,
    OtherTabsInfo = 21,
    WhoWhitePlayed = 22,
    TutorialPassed = 23,
};
// Rewards-track steps: the free line 0..20 and the paid line 100..120, same suffixes.
enum class GainID : int32_t {
    // Only the first number is written and the others count up from it: FreePiece10 is 5,
    // FreePiece210 is 20. A step inserted in between would shift the numbers of those after it.
    FreePiece0 = 0,
    FreePiece2,
    FreePiece4,
    FreePiece6,
    FreePiece8,
    FreePiece10,
    FreePiece20,
    FreePiece30,
    FreePiece40,
    FreePiece50,
    FreePiece60,
    FreePiece70,
    FreePiece80,
    FreePiece90,
    FreePiece100,
    FreePiece110,
    FreePiece130,
    FreePiece150,
    FreePiece170,
    FreePiece190,
    FreePiece210,
    // The restart at 100 puts a paid step exactly 100 above the free step of the same suffix:
    // FreePiece20 is 6 and PayPiece20 is 106. Both lists must keep the same order for this to
    // hold.
    PayPiece0 = 100,
    PayPiece2,
    PayPiece4,
    PayPiece6,
    PayPiece8,
    PayPiece10,
    PayPiece20,
    PayPiece30,
    PayPiece40,
    PayPiece50,
    PayPiece60,
    PayPiece70,
    PayPiece80,
    PayPiece90,
    PayPiece100,
    PayPiece110,
    PayPiece130,
    PayPiece150,
    PayPiece170,
    PayPiece190,
    PayPiece210,
};
// Matches the numbers 0 to 20 and 100 to 120, so it must change along with the two lists.
inline constexpr int kGainsPerLine = 21;

// One entry of an enumeration's name table.
template <typename E>
struct EnumName {
    E value;
    std::string_view name;
};

// The name table of each enumeration, in number order; defined in enums.cpp.
template <typename E>
std::span<const EnumName<E>> EnumNames();
// These declarations tell other source files that the specializations exist elsewhere; they must
// be seen before the first lookup that uses them.
template <>
std::span<const EnumName<PieceType>> EnumNames<PieceType>();
template <>
std::span<const EnumName<GameColor>> EnumNames<GameColor>();
template <>
std::span<const EnumName<BoardFormat>> EnumNames<BoardFormat>();
template <>
std::span<const EnumName<RarenessType>> EnumNames<RarenessType>();
template <>
std::span<const EnumName<GameEndReason>> EnumNames<GameEndReason>();
template <>
std::span<const EnumName<MultiplayerMode>> EnumNames<MultiplayerMode>();
template <>
std::span<const EnumName<TutorialStage>> EnumNames<TutorialStage>();
template <>
std::span<const EnumName<GainID>> EnumNames<GainID>();

// A value without a row, such as one cast from an unknown number, gives an empty view.
template <typename E>
std::string_view ToName(E value) {
    for (const auto& entry : EnumNames<E>())
        if (entry.value == value)
            return entry.name;
    return {};
}

// The match is exact and case-sensitive: "Pawn" is found, "pawn" is not.
template <typename E>
std::optional<E> FromName(std::string_view name) {
    for (const auto& entry : EnumNames<E>())
        if (entry.name == name)
            return entry.value;
    return std::nullopt;
}

// The enumeration value with this number, when the number names one.
template <typename E>
std::optional<E> FromNumber(int64_t number) {
    // The entry is widened instead of the input being narrowed. Cut to 32 bits, 4294967297 would
    // become 1 and pass as Pawn; compared in 64 bits it matches nothing.
    for (const auto& entry : EnumNames<E>())
        if (static_cast<int64_t>(entry.value) == number)
            return entry.value;
    return std::nullopt;
}

template <typename E>
constexpr int32_t ToNumber(E value) {
    return static_cast<int32_t>(value);
}

// Neither has no opposite and comes back as Neither, so callers need no separate case for it.
inline GameColor Opposite(GameColor color) {
    if (color == GameColor::White)
        return GameColor::Black;
    if (color == GameColor::Black)
        return GameColor::White;
    return GameColor::Neither;
}

}  // namespace chess
