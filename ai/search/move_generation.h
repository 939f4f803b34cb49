#pragma once
// Move generation for the fast search: the legal places of every kind, in exactly the order the
// piece classes list them (duplicates kept), driven by the same pattern tables. A sink receives
// each (from, to) pair; the search's sinks sort them into the three groups of the move order
// (captures, quiet moves, quiet pawn moves), count them, or take the best evaluation gain.

#include <bit>
#include <cassert>
#include <cstdint>

#include "ai/search/piece_code.h"
#include "ai/search/search_position.h"
#include "board/move_patterns.h"

namespace chess::search {

// What a square's code means to a mover of one side, as bits.
enum SquareClass : uint8_t {
    kClassFree = 1,           // empty, or a hiding Spy of either side
    kClassBlocks = 2,         // holds a piece that is not a hiding Spy
    kClassCapture = 4,        // an enemy that is not a Diplomat (a hiding one included)
    kClassCannonCapture = 8,  // an enemy that is neither a Diplomat nor a hiding Spy
    kClassPawnCapture = 16,   // an enemy that is neither a Diplomat nor a Briber
    kClassOccupied = 32,      // holds any piece
    kClassHiding = 64,        // a hiding Spy
    kClassOff = 128,
};

struct SquareClasses {
    uint8_t of[2][256];
};
const SquareClasses& Classes();

// One scan of a compiled program: a helper over up to eight mailbox deltas per side.
struct ScanOp {
    static constexpr int kMaxDeltas = 8;
    Scan scan = Scan::Step;
    uint8_t length = 1;
    uint8_t count = 0;
    int8_t delta[2][kMaxDeltas] = {};
};

// How a search kind finds its legal places.
enum class MoveShape : uint8_t { Pattern, Pawn, Assassin, Miner, TwoLeg, Paratroopers, None };

struct KindProgram {
    static constexpr int kMaxOps = 2;
    MoveShape shape = MoveShape::None;
    uint8_t opCount = 0;
    ScanOp ops[kMaxOps];  // Pattern: its scans; TwoLeg/Paratroopers: first and second leg
    bool armed = false;   // Assassin: then the king steps with capture
    bool isPawn = false;
};
const KindProgram& ProgramOf(int searchKind);
const ScanOp& KingStepOp();

// The landings of a first leg the generator keeps (a two-leg kind; the Paratroopers' drops).
inline constexpr int kMaxTwoLegLandings = 32;
inline constexpr int kMaxParatroopersDrops = 4;

namespace detail {

template <typename Emit>
inline void RunScan(const Code* board, const uint8_t* cls, Side side, Square origin,
                    const ScanOp& op, Emit&& emit) {
    const int8_t* deltas = op.delta[side];
    switch (op.scan) {
        case Scan::Step:
            for (int i = 0; i < op.count; ++i) {
                const Square t = static_cast<Square>(origin + deltas[i]);
                if (cls[board[t]] & (kClassFree | kClassCapture))
                    emit(t);
            }
            return;
        case Scan::PeaceStep:
            for (int i = 0; i < op.count; ++i) {
                const Square t = static_cast<Square>(origin + deltas[i]);
                if (cls[board[t]] & kClassFree)
                    emit(t);
            }
            return;
        case Scan::Ride:
        case Scan::PeaceRide: {
            const uint8_t addMask =
                op.scan == Scan::Ride ? (kClassFree | kClassCapture) : kClassFree;
            for (int i = 0; i < op.count; ++i) {
                Square t = origin;
                for (int k = 1;; ++k) {
                    t = static_cast<Square>(t + deltas[i]);
                    const uint8_t c = cls[board[t]];
                    if (c & kClassOff)
                        break;
                    if (c & addMask)
                        emit(t);
                    if (k >= op.length || (c & kClassBlocks))
                        break;
                }
            }
            return;
        }
        case Scan::CannonRide:
            for (int i = 0; i < op.count; ++i) {
                Square t = origin;
                int k = 1;
                bool screen = false;
                for (;; ++k) {
                    t = static_cast<Square>(t + deltas[i]);
                    const uint8_t c = cls[board[t]];
                    if (c & kClassOff)
                        break;
                    if (c & kClassFree)
                        emit(t);
                    if (k >= op.length)
                        break;
                    if (c & kClassBlocks) {
                        screen = true;
                        break;
                    }
                }
                if (!screen)
                    continue;
                for (int j = k + 1;; ++j) {
                    t = static_cast<Square>(t + deltas[i]);
                    const uint8_t c = cls[board[t]];
                    if (c & kClassOff)
                        break;
                    if (c & kClassCannonCapture)
                        emit(t);
                    if (j >= op.length || (c & kClassBlocks))
                        break;
                }
            }
            return;
    }
}

}  // namespace detail

// Calls emit(to) for every legal place of the piece on `from`, in the order of its kind's list.
template <typename Emit>
inline void GeneratePieceMoves(const SearchPosition& position, Square from, Emit&& emit) {
    const Code* board = position.codes().data();
    const Code code = board[from];
    const Side side = SideOfCode(code);
    const uint8_t* cls = Classes().of[side];
    const KindProgram& program = ProgramOf(KindOf(code));
    switch (program.shape) {
        case MoveShape::Pattern:
            for (int i = 0; i < program.opCount; ++i)
                detail::RunScan(board, cls, side, from, program.ops[i], emit);
            return;
        case MoveShape::Pawn: {
            const int forward = side == kWhite ? 16 : -16;
            const Square one = static_cast<Square>(from + forward);
            if (cls[board[one]] & kClassFree) {
                emit(one);
                if (RowOf(from) == (side == kWhite ? 1 : 6)) {
                    const Square two = static_cast<Square>(one + forward);
                    if (cls[board[two]] & kClassFree)
                        emit(two);
                }
            }
            if (cls[board[one + 1]] & kClassPawnCapture)
                emit(static_cast<Square>(one + 1));
            if (cls[board[one - 1]] & kClassPawnCapture)
                emit(static_cast<Square>(one - 1));
            return;
        }
        case MoveShape::Assassin: {
            uint64_t free =
                (position.onBoard() & ~(position.occupancy(kWhite) | position.occupancy(kBlack))) |
                position.hiding();
            while (free) {
                emit(FromIndex64(std::countr_zero(free)));
                free &= free - 1;
            }
            if (program.armed)
                detail::RunScan(board, cls, side, from, KingStepOp(), emit);
            return;
        }
        case MoveShape::Miner:
            assert(program.ops[0].count == ScanOp::kMaxDeltas);
            for (int i = 0; i < ScanOp::kMaxDeltas; ++i) {
                const int d = program.ops[0].delta[side][i];
                const Square first = static_cast<Square>(from + d);
                uint8_t c = cls[board[first]];
                if (c & kClassOff)
                    continue;
                if (c & (kClassFree | kClassCapture))
                    emit(first);
                // The tunnel examines the first place again, then the run behind it.
                Square q = from;
                while (c & kClassOccupied) {
                    if (c & kClassHiding)
                        break;
                    q = static_cast<Square>(q + d);
                    const uint8_t qc = cls[board[q]];
                    if (qc & kClassOff)
                        break;
                    if (qc & (kClassFree | kClassCapture))
                        emit(q);
                    c = qc;
                }
            }
            return;
        case MoveShape::TwoLeg: {
            // Each place once, in the order of its first occurrence.
            uint64_t seen = 0;
            Square legs[kMaxTwoLegLandings];
            int legCount = 0;
            auto once = [&](Square t) {
                const uint64_t bit = uint64_t{1} << Index64(t);
                if (seen & bit)
                    return;
                seen |= bit;
                emit(t);
            };
            detail::RunScan(board, cls, side, from, program.ops[0], [&](Square t) {
                assert(legCount < kMaxTwoLegLandings);
                legs[legCount++] = t;
                once(t);
            });
            for (int i = 0; i < legCount; ++i)
                if (board[legs[i]] == kEmpty)
                    detail::RunScan(board, cls, side, legs[i], program.ops[1], once);
            return;
        }
        case MoveShape::Paratroopers: {
            Square legs[kMaxParatroopersDrops];
            int legCount = 0;
            detail::RunScan(board, cls, side, from, program.ops[0], [&](Square t) {
                assert(legCount < kMaxParatroopersDrops);
                legs[legCount++] = t;
                emit(t);
            });
            for (int i = 0; i < legCount; ++i)
                detail::RunScan(board, cls, side, legs[i], program.ops[1], emit);
            detail::RunScan(board, cls, side, from, KingStepOp(), emit);
            return;
        }
        case MoveShape::None:
            return;
    }
}

// Calls visit(from) for every piece of `side` that may move, in board scan order.
template <typename Visit>
inline void ForEachMover(const SearchPosition& position, Side side, uint64_t excludedKinds,
                         Visit&& visit) {
    uint64_t pieces = position.occupancy(side);
    while (pieces) {
        const Square from = FromIndex64(std::countr_zero(pieces));
        pieces &= pieces - 1;
        if (!((excludedKinds >> KindOf(position.at(from))) & 1))
            visit(from);
    }
}

// The search kinds of the PieceTypes in a list, as a mask for ForEachMover.
template <typename List>
uint64_t ExcludedKindMask(const List& pieceTypes) {
    uint64_t mask = 0;
    for (PieceType type : pieceTypes)
        for (int kind = 1; kind < kSearchKindCount; ++kind)
            if (PieceTypeOfKind(kind) == type)
                mask |= uint64_t{1} << kind;
    return mask;
}

// A position's moves in the search's order: captures (onto any occupied place), then quiet
// moves, then quiet pawn moves, each group in generation order.
struct MoveList {
    static constexpr int kCapacity = 64 * 80;  // more than 64 pieces' longest lists
    Move moves[kCapacity];
    int count = 0;
    int captureCount = 0;
};

// Holds the quiet moves while the captures are collected.
struct GenerationScratch {
    Move quiet[MoveList::kCapacity];
    Move pawnQuiet[2 * 64];  // a pawn has at most two quiet moves
};

void GenerateMoves(const SearchPosition& position, Side side, uint64_t excludedKinds,
                   MoveList& list, GenerationScratch& scratch);

// The number of moves, without storing them.
int CountMoves(const SearchPosition& position, Side side, uint64_t excludedKinds);

}  // namespace chess::search
