/*
 * Keeps the mailbox, the bitboards and the running evaluation in step while moves are made and
 * taken back. Make updates them by differences and saves the old values in an Undo, from which
 * Unmake restores them. IsConsistent checks the result against a full recount.
 */
#include "ai/search/search_position.h"

#include <cassert>

#include "ai/search/evaluation.h"

namespace chess::search {

SearchPosition::SearchPosition(int rows, int columns) : rows_(rows), columns_(columns) {
    assert(rows >= 1 && rows <= kMaxRows && columns >= 1 && columns <= kMaxColumns);
    board_.fill(kOffBoard);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            board_[MakeSquare(row, column)] = kEmpty;
            // Rows are always eight bits apart, to match Index64: on a board four columns wide,
            // row 1 column 0 is bit 8, not bit 4.
            onBoard_ |= uint64_t{1} << (row * 8 + column);
        }
}

void SearchPosition::Put(int row, int column, Code code) {
    assert(row >= 0 && row < rows_ && column >= 0 && column < columns_);
    board_[MakeSquare(row, column)] = code;
    Recount();
}

void SearchPosition::Recount() {
    occupancy_[0] = occupancy_[1] = hiding_ = 0;
    for (int index = 0; index < 64; ++index) {
        const Code code = board_[FromIndex64(index)];
        // Smaller boards leave off-board codes among the 64 squares; without this test they would
        // count as White pieces, since they lack the Black bit.
        if (code == kEmpty || code == kOffBoard)
            continue;
        occupancy_[SideOfCode(code)] |= uint64_t{1} << index;
        if (KindOf(code) == kHidingSpy)
            hiding_ |= uint64_t{1} << index;
    }
}

void SearchPosition::Evaluate(const Evaluation& evaluation) {
    int32_t sum = 0;
    for (int index = 0; index < 64; ++index) {
        const Square sq = FromIndex64(index);
        const Code code = board_[sq];
        if (code != kEmpty && code != kOffBoard)
            sum += evaluation.Term(code, sq);
    }
    eval_ = sum;
}

// The two squares must differ, or the last write would empty the mover's square.
void SearchPosition::Make(Move move, const Evaluation& evaluation, Undo& undo) {
    const Code mover = board_[move.from];
    const Code captured = board_[move.to];
    undo.captured = captured;
    undo.eval = eval_;
    undo.occupancy[0] = occupancy_[0];
    undo.occupancy[1] = occupancy_[1];
    undo.hiding = hiding_;

    const uint64_t fromBit = uint64_t{1} << Index64(move.from);
    const uint64_t toBit = uint64_t{1} << Index64(move.to);
    // If the mover's term goes from 30 to 35 and the captured term is -90, the evaluation rises by
    // 5 + 90 = 95.
    eval_ += evaluation.Term(mover, move.to) - evaluation.Term(mover, move.from);
    if (captured != kEmpty) {
        eval_ -= evaluation.Term(captured, move.to);
        // Clear before the toggle below: a piece may land on its own side's hiding Spy, and
        // toggling a bit still set would erase the mover.
        occupancy_[SideOfCode(captured)] &= ~toBit;
        hiding_ &= ~toBit;
    }
    occupancy_[SideOfCode(mover)] ^= fromBit | toBit;
    if (KindOf(mover) == kHidingSpy)
        hiding_ ^= fromBit | toBit;
    board_[move.to] = mover;
    board_[move.from] = kEmpty;
}

void SearchPosition::Unmake(Move move, const Undo& undo) {
    // The mover is read back from its target before the captured code overwrites it. Moves must be
    // undone in reverse order.
    board_[move.from] = board_[move.to];
    board_[move.to] = undo.captured;
    eval_ = undo.eval;
    occupancy_[0] = undo.occupancy[0];
    occupancy_[1] = undo.occupancy[1];
    hiding_ = undo.hiding;
}

bool SearchPosition::IsConsistent(const Evaluation& evaluation) const {
    SearchPosition copy = *this;
    copy.Recount();
    copy.Evaluate(evaluation);
    return copy.occupancy_[0] == occupancy_[0] && copy.occupancy_[1] == occupancy_[1] &&
           copy.hiding_ == hiding_ && copy.eval_ == eval_;
}

}  // namespace chess::search

namespace chess::search {

SearchPosition MakeSearchPosition(const Position& position, const Evaluation& evaluation) {
    SearchPosition result(position.boardNumbersCount, position.boardSymbolsCount);
    for (int row = 0; row < position.boardNumbersCount; ++row)
        for (int column = 0; column < position.boardSymbolsCount; ++column)
            result.Put(row, column, EncodePlace(position.At(row, column)));
    // Put does not touch the evaluation, so it is summed once all pieces stand.
    result.Evaluate(evaluation);
    return result;
}

}  // namespace chess::search
