#pragma once
// The position the fast search plays on: the mailbox of piece codes (piece_code.h), the
// occupancy of each side and of the hiding Spies as 64-bit sets in board scan order, and the
// evaluation from White's view, kept up to date by every move. Moves only move occupants, as the
// search's virtual moves do: no promotion, conversion, blast or state change happens here.

#include <array>
#include <cstdint>

#include "ai/search/piece_code.h"
#include "board/position.h"

namespace chess::search {

class Evaluation;

// A move of the search: two squares. The occupant of `to` is read when the move is made.
struct Move {
    Square from = 0;
    Square to = 0;
    bool operator==(const Move&) const = default;
};

// What Unmake needs to put a move back.
struct Undo {
    Code captured;
    int32_t eval;
    uint64_t occupancy[2];
    uint64_t hiding;
};

class SearchPosition {
  public:
    // An empty board of rows x columns (each 1..8); everything else is off-board.
    SearchPosition(int rows = kMaxRows, int columns = kMaxColumns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    Code at(Square sq) const { return board_[sq]; }
    Code at(int row, int column) const { return board_[MakeSquare(row, column)]; }
    const std::array<Code, 256>& codes() const { return board_; }
    uint64_t occupancy(Side side) const { return occupancy_[side]; }
    uint64_t hiding() const { return hiding_; }
    uint64_t onBoard() const { return onBoard_; }
    // The evaluation from White's view; valid after Evaluate and kept by Make and Unmake.
    int32_t eval() const { return eval_; }

    // Puts a piece (or kEmpty) on an on-board place; call Evaluate once the set-up is done.
    void Put(int row, int column, Code code);
    // Computes the evaluation from scratch.
    void Evaluate(const Evaluation& evaluation);

    void Make(Move move, const Evaluation& evaluation, Undo& undo);
    void Unmake(Move move, const Undo& undo);

    // Whether the sets and the evaluation agree with the mailbox (a debug consistency check).
    bool IsConsistent(const Evaluation& evaluation) const;

  private:
    void Recount();

    std::array<Code, 256> board_;
    uint64_t occupancy_[2] = {0, 0};
    uint64_t hiding_ = 0;
    uint64_t onBoard_ = 0;
    int32_t eval_ = 0;
    int rows_;
    int columns_;
};

}  // namespace chess::search

namespace chess::search {

// The search's copy of a written position, evaluated.
SearchPosition MakeSearchPosition(const Position& position, const Evaluation& evaluation);

}  // namespace chess::search
