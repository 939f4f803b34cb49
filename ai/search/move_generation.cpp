/*
 * Compiles the move rules of the piece kinds into small programs of square deltas and lists or
 * counts a side's moves with them. Two tables are built on first use and then only read: the
 * classes, which say what a square's code means to a mover of either side, and one program per
 * search kind. GenerateMoves and CountMoves visit the same movers and landings; the first stores
 * the moves in groups, the second only counts them.
 */
#include "ai/search/move_generation.h"

#include <array>
#include <cassert>

namespace chess::search {

namespace {

// The compiled programs are fixed arrays: every table the patterns name must fit them, which
// the compiler checks here once for all kinds.
constexpr bool FitsScanOp(const ScanComponent& component) {
    // The offsets must fit the op's delta array, and a length below 1 would describe a scan that
    // never leaves its square.
    if (component.offsets.size() > ScanOp::kMaxDeltas || component.length < 1 ||
        component.length > kRideLength)
        return false;
    // Each delta, for either side's direction, is stored as an int8_t.
    for (const Offset o : component.offsets)
        if (Delta(o.dn, o.ds) > INT8_MAX || Delta(o.dn, o.ds) < INT8_MIN ||
            Delta(-o.dn, o.ds) > INT8_MAX || Delta(-o.dn, o.ds) < INT8_MIN)
            return false;
    return true;
}

constexpr bool EveryPatternFits() {
    // Runs over the whole range of kinds, both ends included, so changing a pattern needs no
    // change to this check.
    for (int kind = 0; kind <= kPieceKindCount; ++kind) {
        const MovePattern pattern = PatternOf(static_cast<PieceType>(kind));
        if (pattern.size() > KindProgram::kMaxOps)
            return false;
        for (const ScanComponent& component : pattern)
            if (!FitsScanOp(component))
                return false;
    }
    return true;
}
static_assert(EveryPatternFits(), "a pattern has more scans or offsets than a KindProgram holds");

// A two-leg kind keeps every landing of its first leg (each ride step is one landing).
constexpr bool FitsTwoLeg(const TwoLegRule& rule, int maxLandings) {
    // The room needed is offsets times length: eight directions ridden three squares each make 24
    // landings.
    return FitsScanOp(rule.firstLeg) && FitsScanOp(rule.secondLeg) &&
           rule.firstLeg.offsets.size() * static_cast<size_t>(rule.firstLeg.length) <=
               static_cast<size_t>(maxLandings);
}
static_assert(FitsTwoLeg(two_leg::kGeneral, kMaxTwoLegLandings) &&
                  FitsTwoLeg(two_leg::kOfficer, kMaxTwoLegLandings) &&
                  FitsTwoLeg(two_leg::kSergeant, kMaxTwoLegLandings) &&
                  FitsTwoLeg(two_leg::kParatroopers, kMaxParatroopersDrops),
              "a two-leg rule has more landings than the generator keeps");
static_assert(std::size(offsets::kAllDirections) == ScanOp::kMaxDeltas,
              "the Miner's tunnels run over all eight directions");

// Works out every answer ahead for both movers and all 256 codes, so that one lookup replaces the
// tests on kind and side. A mover's own pieces never get a capture bit.
SquareClasses BuildClasses() {
    SquareClasses classes{};
    for (int s = 0; s < 2; ++s) {
        const Side mover = static_cast<Side>(s);
        for (int code = 0; code < 256; ++code) {
            uint8_t c = 0;
            if (code == kOffBoard) {
                c = kClassOff;
            } else if (code == kEmpty) {
                c = kClassFree;
            } else {
                const int kind = KindOf(static_cast<Code>(code));
                const PieceType type = PieceTypeOfKind(kind);
                const bool hiding = kind == kHidingSpy;
                const bool enemy = SideOfCode(static_cast<Code>(code)) != mover;
                const bool diplomat = type == PieceType::Diplomat;
                c |= kClassOccupied;
                // A hiding piece carries the free bit of an empty square and no blocking bit, for
                // either side; kClassOccupied is what tells the two apart.
                c |= hiding ? (kClassFree | kClassHiding) : kClassBlocks;
                // No mover gets a capture bit on a Diplomat, in this test or the two after it.
                if (enemy && !diplomat)
                    c |= kClassCapture;
                if (enemy && !diplomat && !hiding)
                    c |= kClassCannonCapture;
                // The three capture bits differ by victim: an enemy Briber has the general and the
                // cannon bit but not the pawn one.
                if (enemy && !diplomat && type != PieceType::Briber)
                    c |= kClassPawnCapture;
            }
            classes.of[s][code] = c;
        }
    }
    return classes;
}

ScanOp Compile(const ScanComponent& component) {
    // Also covers components put together at run time, such as the Princess's ride with its length
    // set per kind.
    assert(FitsScanOp(component));
    ScanOp op;
    op.scan = component.scan;
    op.length = static_cast<uint8_t>(component.length);
    op.count = static_cast<uint8_t>(component.offsets.size());
    for (size_t i = 0; i < component.offsets.size(); ++i) {
        const Offset o = component.offsets[i];
        // Only forward components are mirrored for Black, and only in the rows: a row offset of 1
        // becomes -1 while the column offset stays. Other components get the same deltas for both
        // sides.
        const int blackRows = component.forward ? -o.dn : o.dn;
        op.delta[kWhite][i] = static_cast<int8_t>(Delta(o.dn, o.ds));
        op.delta[kBlack][i] = static_cast<int8_t>(Delta(blackRows, o.ds));
    }
    return op;
}

KindProgram FromPattern(MovePattern pattern) {
    KindProgram program;
    program.shape = MoveShape::Pattern;
    assert(pattern.size() <= KindProgram::kMaxOps);
    for (const ScanComponent& component : pattern)
        program.ops[program.opCount++] = Compile(component);
    return program;
}

// The order of the ops matters: the first leg is op 0, the second op 1. The rule's flag selects
// the shape, which decides where second legs may start.
KindProgram FromTwoLeg(const TwoLegRule& rule) {
    KindProgram program;
    program.shape = rule.secondLegFromEveryLanding ? MoveShape::Paratroopers : MoveShape::TwoLeg;
    program.ops[0] = Compile(rule.firstLeg);
    program.ops[1] = Compile(rule.secondLeg);
    program.opCount = 2;
    return program;
}

std::array<KindProgram, kSearchKindCount> BuildPrograms() {
    std::array<KindProgram, kSearchKindCount> programs{};
    const ScanComponent princess{Scan::Ride, offsets::kAllDirections, 1};
    // Entry 0 keeps the default program, since kinds count from 1.
    for (int kind = 1; kind < kSearchKindCount; ++kind) {
        const PieceType type = PieceTypeOfKind(kind);
        KindProgram& program = programs[kind];
        switch (type) {
            case PieceType::Pawn:
                program.shape = MoveShape::Pawn;
                program.isPawn = true;
                break;
            case PieceType::Assassin:
                program.shape = MoveShape::Assassin;
                // Several search kinds can share one piece type, so the state that sets them
                // apart, here being armed, is read from the kind.
                program.armed = kind == kArmedAssassin;
                break;
            case PieceType::Miner:
                program.shape = MoveShape::Miner;
                program.ops[0] = Compile({Scan::Step, offsets::kAllDirections});
                break;
            case PieceType::Princess: {
                ScanComponent ride = princess;
                ride.length = PrincessLength(kind);
                // The pattern merely views the local `ride`; that is enough because Compile copies
                // the offsets into the program as deltas.
                program = FromPattern(MovePattern(&ride, 1));
                break;
            }
            case PieceType::General:
                program = FromTwoLeg(two_leg::kGeneral);
                break;
            case PieceType::Officer:
                program = FromTwoLeg(two_leg::kOfficer);
                break;
            case PieceType::Sergeant:
                program = FromTwoLeg(two_leg::kSergeant);
                break;
            case PieceType::Paratroopers:
                program = FromTwoLeg(two_leg::kParatroopers);
                break;
            default:
                program = FromPattern(PatternOf(type));
                break;
        }
    }
    return programs;
}

const std::array<KindProgram, kSearchKindCount>& Programs() {
    // Searches run on worker threads, and C++ initializes a local static exactly once even if
    // several threads arrive together.
    static const std::array<KindProgram, kSearchKindCount> programs = BuildPrograms();
    return programs;
}

}  // namespace

const SquareClasses& Classes() {
    static const SquareClasses classes = BuildClasses();
    return classes;
}

// `searchKind` must be below kSearchKindCount, as the lookup does no range check.
const KindProgram& ProgramOf(int searchKind) {
    return Programs()[searchKind];
}

const ScanOp& KingStepOp() {
    static const ScanOp op = Compile({Scan::Step, offsets::kKingSteps});
    return op;
}

// Captures go straight into the list, while the other two groups wait in `scratch` until the
// number of captures is known. With 3 captures, 10 quiet moves and 4 quiet pawn moves, the quiet
// ones land at 3 to 12, the pawn ones at 13 to 16, and the count is 17.
void GenerateMoves(const SearchPosition& position, Side side, uint64_t excludedKinds,
                   MoveList& list, GenerationScratch& scratch) {
    int captures = 0, quiet = 0, pawnQuiet = 0;
    ForEachMover(position, side, excludedKinds, [&](Square from) {
        const bool isPawn = ProgramOf(KindOf(position.at(from))).isPawn;
        GeneratePieceMoves(position, from, [&](Square to) {
            assert(captures + quiet < MoveList::kCapacity);
            assert(pawnQuiet < static_cast<int>(std::size(scratch.pawnQuiet)));
            // Any occupied target counts as a capture, a hiding piece included.
            if (position.at(to) != kEmpty)
                list.moves[captures++] = Move{from, to};
            else if (isPawn)
                scratch.pawnQuiet[pawnQuiet++] = Move{from, to};
            else
                scratch.quiet[quiet++] = Move{from, to};
        });
    });
    Move* out = list.moves + captures;
    for (int i = 0; i < quiet; ++i)
        *out++ = scratch.quiet[i];
    for (int i = 0; i < pawnQuiet; ++i)
        *out++ = scratch.pawnQuiet[i];
    // Marks where the captures end, so a reader can take them alone from the front of the list.
    list.captureCount = captures;
    list.count = captures + quiet + pawnQuiet;
}

// Gives the same number as the count GenerateMoves sets for these arguments, without needing a
// list or scratch space.
int CountMoves(const SearchPosition& position, Side side, uint64_t excludedKinds) {
    int count = 0;
    ForEachMover(position, side, excludedKinds, [&](Square from) {
        GeneratePieceMoves(position, from, [&](Square) { ++count; });
    });
    return count;
}

}  // namespace chess::search
