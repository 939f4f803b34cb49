/*
 * Holds the text name of each enumeration value and hands the tables out as spans through the
 * EnumNames specializations. The lookups in enums.h scan these spans, so a table decides both how
 * a value is written and which names and numbers are accepted on reading. A value added to an
 * enumeration therefore needs a row here as well: without one ToName answers an empty name, and
 * FromName and FromNumber refuse it.
 */
#include "data/enums.h"

namespace chess {

namespace {

using P = PieceType;
// Neither has a row too, so FromNumber accepts 0. The rewards-track text relies on this, because
// it stores 0 for a step that is not taken and would otherwise fail to read.
constexpr EnumName<PieceType> kPieceTypeNames[] = {
    {P::Neither, "Neither"},
    {P::Pawn, "Pawn"},
    {P::Knight, "Knight"},
    {P::Bishop, "Bishop"},
    {P::Rook, "Rook"},
    {P::Queen, "Queen"},
    {P::King, "King"},
    {P::Briber, "Briber"},
    {P::Miner, "Miner"},
    {P::MadKnight, "MadKnight"},
    {P::Princess, "Princess"},
    {P::Spy, "Spy"},
    {P::Assassin, "Assassin"},
    {P::Bomber, "Bomber"},
    {P::Prince, "Prince"},
    {P::ExtraKing, "ExtraKing"},
    {P::Diplomat, "Diplomat"},
    {P::Paratroopers, "Paratroopers"},
    {P::General, "General"},
    {P::Sergeant, "Sergeant"},
    {P::Officer, "Officer"},
    {P::Bow, "Bow"},
    {P::Crossbow, "Crossbow"},
    {P::Cannon, "Cannon"},
    {P::Missionary, "Missionary"},
    {P::Courtier, "Courtier"},
    {P::Jester, "Jester"},
    {P::Spartan, "Spartan"},
    {P::Bull, "Bull"},
    {P::Camel, "Camel"},
    {P::Warship, "Warship"},
    {P::MerchantShip, "MerchantShip"},
    {P::Pegasus, "Pegasus"},
    {P::Griffin, "Griffin"},
    {P::Phoenix, "Phoenix"},
    {P::Dragon, "Dragon"},
};

constexpr EnumName<GameColor> kGameColorNames[] = {
    {GameColor::Neither, "Neither"}, {GameColor::Black, "Black"}, {GameColor::White, "White"}};

// The names carry the leading underscore of the enumerators, which cannot start with a digit.
// FromName compares whole strings, so "8x8" finds nothing.
constexpr EnumName<BoardFormat> kBoardFormatNames[] = {
    {BoardFormat::_8x8, "_8x8"}, {BoardFormat::_1x8, "_1x8"}, {BoardFormat::_4x8, "_4x8"}};

// There is no row for 0, so FromNumber refuses a rareness number of 0.
constexpr EnumName<RarenessType> kRarenessTypeNames[] = {
    {RarenessType::Common, "Common"}, {RarenessType::Rare, "Rare"}, {RarenessType::Epic, "Epic"}};

// Number 0 is a real reason here, KingIsDefeated, so a zero cannot stand for "not ended".
constexpr EnumName<GameEndReason> kGameEndReasonNames[] = {
    {GameEndReason::KingIsDefeated, "KingIsDefeated"},
    {GameEndReason::Resign, "Resign"},
    {GameEndReason::Draw, "Draw"},
    {GameEndReason::Disconnect, "Disconnect"}};

using M = MultiplayerMode;
// Read from left to right and then down, the rows follow the numbers 0 to 5.
constexpr EnumName<MultiplayerMode> kMultiplayerModeNames[] = {
    {M::LocalClient, "LocalClient"}, {M::LocalHost, "LocalHost"},
    {M::LocalServer, "LocalServer"}, {M::GlobalvsAI, "GlobalvsAI"},
    {M::LocalvsAI, "LocalvsAI"},     {M::GlobalClient, "GlobalClient"}};

using T = TutorialStage;
// The strings repeat the enumerators letter by letter, CheckDecription and GameCyscleInfo
// included. Changing a spelling would make FromName refuse texts that hold the earlier one.
constexpr EnumName<TutorialStage> kTutorialStageNames[] = {
    {T::Stage1x8, "Stage1x8"},
    {T::Stage4x8_1, "Stage4x8_1"},
    {T::Stage4x8_2, "Stage4x8_2"},
    {T::Stage8x8, "Stage8x8"},
    {T::TutorialInfo, "TutorialInfo"},
    {T::NewPieceTab, "NewPieceTab"},
    {T::GetNewPiece, "GetNewPiece"},
    {T::CloseNewPiece, "CloseNewPiece"},
    {T::FuturePieces, "FuturePieces"},
    {T::StartGameTab, "StartGameTab"},
    {T::ChangeSquad, "ChangeSquad"},
    {T::ShowNewPieceInfo, "ShowNewPieceInfo"},
    {T::CheckDecription, "CheckDecription"},
    {T::HidePieceInfo, "HidePieceInfo"},
    {T::SquadResources1, "SquadResources1"},
    {T::IncreaseNewPieceAmount, "IncreaseNewPieceAmount"},
    {T::SquadResources2, "SquadResources2"},
    {T::DecreaseBishopAmount, "DecreaseBishopAmount"},
    {T::SquadResources3, "SquadResources3"},
    {T::SaveSquad, "SaveSquad"},
    {T::GameCyscleInfo, "GameCyscleInfo"},
    {T::OtherTabsInfo, "OtherTabsInfo"},
    {T::WhoWhitePlayed, "WhoWhitePlayed"},
    {T::TutorialPassed, "TutorialPassed"}};

using G = GainID;
// The whole free line comes first, then the paid line. A row's position is not its number:
// PayPiece0 is at index 21 but has the number 100, so lookups must compare values and not index
// the table.
constexpr EnumName<GainID> kGainIDNames[] = {
    {G::FreePiece0, "FreePiece0"},     {G::FreePiece2, "FreePiece2"},
    {G::FreePiece4, "FreePiece4"},     {G::FreePiece6, "FreePiece6"},
    {G::FreePiece8, "FreePiece8"},     {G::FreePiece10, "FreePiece10"},
    {G::FreePiece20, "FreePiece20"},   {G::FreePiece30, "FreePiece30"},
    {G::FreePiece40, "FreePiece40"},   {G::FreePiece50, "FreePiece50"},
    {G::FreePiece60, "FreePiece60"},   {G::FreePiece70, "FreePiece70"},
    {G::FreePiece80, "FreePiece80"},   {G::FreePiece90, "FreePiece90"},
    {G::FreePiece100, "FreePiece100"}, {G::FreePiece110, "FreePiece110"},
    {G::FreePiece130, "FreePiece130"}, {G::FreePiece150, "FreePiece150"},
    {G::FreePiece170, "FreePiece170"}, {G::FreePiece190, "FreePiece190"},
    {G::FreePiece210, "FreePiece210"}, {G::PayPiece0, "PayPiece0"},
    {G::PayPiece2, "PayPiece2"},       {G::PayPiece4, "PayPiece4"},
    {G::PayPiece6, "PayPiece6"},       {G::PayPiece8, "PayPiece8"},
    {G::PayPiece10, "PayPiece10"},     {G::PayPiece20, "PayPiece20"},
    {G::PayPiece30, "PayPiece30"},     {G::PayPiece40, "PayPiece40"},
    {G::PayPiece50, "PayPiece50"},     {G::PayPiece60, "PayPiece60"},
    {G::PayPiece70, "PayPiece70"},     {G::PayPiece80, "PayPiece80"},
    {G::PayPiece90, "PayPiece90"},     {G::PayPiece100, "PayPiece100"},
    {G::PayPiece110, "PayPiece110"},   {G::PayPiece130, "PayPiece130"},
    {G::PayPiece150, "PayPiece150"},   {G::PayPiece170, "PayPiece170"},
    {G::PayPiece190, "PayPiece190"},   {G::PayPiece210, "PayPiece210"}};

}  // namespace

// The enumeration is deduced from the return type. The array lives for the whole run, so the span
// and the names in it stay valid without a copy.
template <>
std::span<const EnumName<PieceType>> EnumNames() {
    return kPieceTypeNames;
}
template <>
std::span<const EnumName<GameColor>> EnumNames() {
    return kGameColorNames;
}
template <>
std::span<const EnumName<BoardFormat>> EnumNames() {
    return kBoardFormatNames;
}
template <>
std::span<const EnumName<RarenessType>> EnumNames() {
    return kRarenessTypeNames;
}
template <>
std::span<const EnumName<GameEndReason>> EnumNames() {
    return kGameEndReasonNames;
}
template <>
std::span<const EnumName<MultiplayerMode>> EnumNames() {
    return kMultiplayerModeNames;
}
template <>
std::span<const EnumName<TutorialStage>> EnumNames() {
    return kTutorialStageNames;
}
// A further enumeration needs its own table, a specialization like this one and a matching
// declaration in the header. The general template has no body, so using a lookup without them
// fails at link time.
template <>
std::span<const EnumName<GainID>> EnumNames() {
    return kGainIDNames;
}

}  // namespace chess
