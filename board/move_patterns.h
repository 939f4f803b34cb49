#pragma once
// The movement of every kind whose legal places follow a fixed pattern, as data: a pattern is a
// list of scans (step, peace step, ride, peace ride, cannon ride), each over a table of offsets
// in order; the legal places come out in the order of the scans and their offsets. The piece
// classes run these tables through the scanning helpers of Piece; a compact search can read the
// same tables so both agree by construction.

#include <cstdint>
#include <span>

#include "data/enums.h"

namespace chess {

// An offset or a direction: rows (towards Black's home row is +) and columns.
struct Offset {
    int8_t dn;
    int8_t ds;
};

// Which scanning helper of Piece a pattern entry runs.
enum class Scan : uint8_t {
    Step,        // CheckPlaceForMove: a step or leap that may capture
    PeaceStep,   // CheckPlaceForPeaceMove: a step or leap onto a free place only
    Ride,        // CheckDirectionForMoves
    PeaceRide,   // CheckDirectionForPeaceMoves
    CannonRide,  // CheckDirectionForCannonMoves
};

// One entry of a pattern: a scan over each offset of a table, in order.
struct ScanComponent {
    Scan scan;
    std::span<const Offset> offsets;
    int length = 1;        // the longest ride, in places (rides only)
    bool forward = false;  // the row offsets point the other way for Black
};

using MovePattern = std::span<const ScanComponent>;

inline constexpr int kRideLength = 7;

namespace offsets {
inline constexpr Offset kKnightSteps[] = {{2, 1},   {2, -1},  {1, 2},  {-1, 2},
                                          {-2, -1}, {-1, -2}, {-2, 1}, {1, -2}};
inline constexpr Offset kKingSteps[] = {{0, 1}, {0, -1},  {1, 0},  {-1, 0},
                                        {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
inline constexpr Offset kOrthogonals[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
inline constexpr Offset kDiagonals[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
inline constexpr Offset kAllDirections[] = {{1, 0}, {0, 1},  {-1, 0}, {0, -1},
                                            {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
inline constexpr Offset kBullSteps[] = {{3, 1},   {3, -1},  {1, 3},  {-1, 3},
                                        {-3, -1}, {-1, -3}, {-3, 1}, {1, -3}};
inline constexpr Offset kCamelSteps[] = {{3, 2},   {3, -2},  {2, 3},  {-2, 3},
                                         {-3, -2}, {-2, -3}, {-3, 2}, {2, -3}};
inline constexpr Offset kVertical[] = {{1, 0}, {-1, 0}};
inline constexpr Offset kHorizontal[] = {{0, 1}, {0, -1}};
inline constexpr Offset kForward[] = {{1, 0}};
inline constexpr Offset kShipSteps[] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
inline constexpr Offset kParatroopersDrops[] = {{0, 4}, {0, -4}, {4, 0}, {-4, 0}};
}  // namespace offsets

namespace patterns {
using namespace offsets;
inline constexpr ScanComponent kKnight[] = {{Scan::Step, kKnightSteps}};
inline constexpr ScanComponent kBishop[] = {{Scan::Ride, kDiagonals, kRideLength}};
inline constexpr ScanComponent kRook[] = {{Scan::Ride, kOrthogonals, kRideLength}};
inline constexpr ScanComponent kQueen[] = {{Scan::Ride, kAllDirections, kRideLength}};
inline constexpr ScanComponent kKingStep[] = {{Scan::Step, kKingSteps}};
inline constexpr ScanComponent kDiplomat[] = {{Scan::PeaceRide, kKingSteps, kRideLength}};
inline constexpr ScanComponent kBow[] = {{Scan::CannonRide, kDiagonals, kRideLength}};
inline constexpr ScanComponent kCrossbow[] = {{Scan::CannonRide, kOrthogonals, kRideLength}};
inline constexpr ScanComponent kCannon[] = {{Scan::CannonRide, kAllDirections, kRideLength}};
inline constexpr ScanComponent kJester[] = {{Scan::Ride, kOrthogonals, 2}};
inline constexpr ScanComponent kSpartan[] = {{Scan::Ride, kForward, kRideLength, true},
                                             {Scan::Step, kKingSteps}};
inline constexpr ScanComponent kBull[] = {{Scan::Step, kBullSteps}};
inline constexpr ScanComponent kCamel[] = {{Scan::Step, kCamelSteps}};
inline constexpr ScanComponent kWarship[] = {{Scan::Ride, kVertical, kRideLength},
                                             {Scan::Step, kShipSteps}};
inline constexpr ScanComponent kMerchantShip[] = {{Scan::Ride, kHorizontal, kRideLength},
                                                  {Scan::Step, kShipSteps}};
inline constexpr ScanComponent kPegasus[] = {{Scan::Step, kBullSteps}, {Scan::Step, kKnightSteps}};
inline constexpr ScanComponent kGriffin[] = {{Scan::Ride, kDiagonals, kRideLength},
                                             {Scan::Step, kKnightSteps}};
inline constexpr ScanComponent kPhoenix[] = {{Scan::Ride, kOrthogonals, kRideLength},
                                             {Scan::Step, kKnightSteps}};
inline constexpr ScanComponent kDragon[] = {{Scan::Ride, kAllDirections, kRideLength},
                                            {Scan::Step, kKnightSteps}};
inline constexpr ScanComponent kBomber[] = {{Scan::PeaceStep, kKingSteps}};
inline constexpr ScanComponent kMissionary[] = {{Scan::CannonRide, kAllDirections, 2}};
}  // namespace patterns

// The pattern of a kind whose legal places are exactly its table (the MadKnight, Spy, Bomber
// and Missionary have their own moves but scan a table); empty for the Pawn, Assassin, Miner,
// Princess and the two-leg kinds, whose scans need more than a table.
constexpr MovePattern PatternOf(PieceType kind) {
    using namespace patterns;
    switch (kind) {
        case PieceType::Knight:
        case PieceType::MadKnight:
            return kKnight;
        case PieceType::Bishop:
            return kBishop;
        case PieceType::Rook:
            return kRook;
        case PieceType::Queen:
            return kQueen;
        case PieceType::King:
        case PieceType::ExtraKing:
        case PieceType::Prince:
        case PieceType::Briber:
        case PieceType::Courtier:
        case PieceType::Spy:
            return kKingStep;
        case PieceType::Diplomat:
            return kDiplomat;
        case PieceType::Bow:
            return kBow;
        case PieceType::Crossbow:
            return kCrossbow;
        case PieceType::Cannon:
            return kCannon;
        case PieceType::Jester:
            return kJester;
        case PieceType::Spartan:
            return kSpartan;
        case PieceType::Bull:
            return kBull;
        case PieceType::Camel:
            return kCamel;
        case PieceType::Warship:
            return kWarship;
        case PieceType::MerchantShip:
            return kMerchantShip;
        case PieceType::Pegasus:
            return kPegasus;
        case PieceType::Griffin:
            return kGriffin;
        case PieceType::Phoenix:
            return kPhoenix;
        case PieceType::Dragon:
            return kDragon;
        case PieceType::Bomber:
            return kBomber;
        case PieceType::Missionary:
            return kMissionary;
        default:
            return {};
    }
}

// A two-leg kind: a first leg, then from each place it reached a second leg.
struct TwoLegRule {
    ScanComponent firstLeg;
    ScanComponent secondLeg;
    bool secondLegFromEveryLanding;  // else only from places that hold no piece at all
    bool kingStepsFromStart;         // then the king steps from the start place
    bool eachPlaceOnce;              // the list keeps the first occurrence of each place
};

namespace two_leg {
using namespace offsets;
inline constexpr TwoLegRule kGeneral = {{Scan::Ride, kDiagonals, kRideLength},
                                        {Scan::Ride, kOrthogonals, kRideLength},
                                        false,
                                        false,
                                        true};
inline constexpr TwoLegRule kOfficer = {
    {Scan::Step, kDiagonals}, {Scan::Ride, kOrthogonals, kRideLength}, false, false, true};
inline constexpr TwoLegRule kSergeant = {
    {Scan::Step, kOrthogonals}, {Scan::Ride, kDiagonals, kRideLength}, false, false, true};
inline constexpr TwoLegRule kParatroopers = {
    {Scan::PeaceStep, kParatroopersDrops}, {Scan::Step, kKingSteps}, true, true, false};
}  // namespace two_leg

}  // namespace chess
