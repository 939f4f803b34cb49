// The board's set-up: the grid for a point of view, the pieces of two squads or of a written
// position, and the clearing before each new set-up.

#include "board/board.h"
#include "platform/log/log.h"

namespace chess {

// Both refusals come before anything is cleared, which keeps the old board intact. turnColor is
// not set here, so the caller has to see to it.
bool Board::BothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                                 const std::vector<PieceType>& blackSquad, int _boardNumbersCount,
                                 int _boardSymbolsCount, GameColor _playerColor) {
    log::Debug("Board.BothPlayersConnected");
    // With 8 rows and 4 columns the White squad decides: empty means the fixed layout, otherwise
    // the squads are used. The single-column board ignores both squads.
    const bool isFixed4x8 =
        _boardSymbolsCount == 4 && _boardNumbersCount == 8 && whiteSquad.empty();
    const bool isFixed1x8 = _boardSymbolsCount == 1 && _boardNumbersCount == 8;
    // The clamp keeps a negative count from becoming a huge size_t: -1 gives 0, passes the squad
    // check and is then refused by PrepareGrid.
    const size_t row = static_cast<size_t>(std::max(_boardSymbolsCount, 0));
    if (!isFixed4x8 && !isFixed1x8 && (whiteSquad.size() < row || blackSquad.size() < row)) {
        log::Debug("Board.BothPlayersConnected: a squad is shorter than the home row");
        return false;
    }
    if (!PrepareGrid(_boardNumbersCount, _boardSymbolsCount, _playerColor))
        return false;
    isInSetUp_ = true;
    if (isFixed4x8)
        InitializePieces4x8();
    else if (isFixed1x8)
        InitializePieces1x8();
    else
        InitializePieces(whiteSquad, blackSquad);
    // Activation waits until the last piece is placed and the flag is off, so it meets the
    // complete layout.
    isInSetUp_ = false;
    ActivatePendingPieces();
    view().OnBoardReady();
    return true;
}

bool Board::LoadPosition(const Position& position, GameColor _playerColor) {
    const int rows = position.boardNumbersCount;
    const int columns = position.boardSymbolsCount;
    // The signs are tested first because two negatives multiply to a positive: -8 by -8 would
    // match 64 places.
    if (rows < 0 || columns < 0 || position.places.size() != static_cast<size_t>(rows * columns)) {
        log::Debug("Board.LoadPosition: the places do not fill the board");
        return false;
    }
    // Clearing the old board can make a King report its loss and set turnColor to Neither, so the
    // position's side to move is written only after this.
    if (!PrepareGrid(rows, columns, _playerColor))
        return false;
    isInSetUp_ = true;
    for (Place& place : Places()) {
        const PlacePosition& entry = position.At(place.positionNumber, place.positionSymbol);
        // An entry without a piece yields nullptr and has nothing to restore. The stored state
        // goes in before the pieces are activated.
        if (Piece* piece = InitializePiece(place, entry.pieceType, entry.gameColor))
            piece->RestoreState(entry);
    }
    isInSetUp_ = false;
    ActivatePendingPieces();
    *turnColor_ = position.turnColor;
    view().OnBoardReady();
    return true;
}

bool Board::PrepareGrid(int _boardNumbersCount, int _boardSymbolsCount, GameColor _playerColor) {
    // Four rows is the least that InitializePieces can fill: home rows 0 and 3, pawn rows 1 and 2.
    // With three, both pawn rows would fall on row 1.
    if (_boardNumbersCount < 4 || _boardNumbersCount > kMaxNumbers || _boardSymbolsCount < 1 ||
        _boardSymbolsCount > kMaxSymbols) {
        log::Debug("Board: board size out of range");
        return false;
    }
    // Must run before the new sizes are stored: it walks the old grid by the old sizes and then
    // sets them to 0.
    DeInitialize();
    boardNumbersCount_ = _boardNumbersCount;
    boardSymbolsCount_ = _boardSymbolsCount;
    input_.OnGridPrepared();
    playerColor_ = _playerColor;
    view().OnBoardBuilt(boardNumbersCount_, boardSymbolsCount_, playerColor_);
    InitializePlaces();
    return true;
}

void Board::InitializePlaces() {
    // Each player sees his own home row at the bottom: White's picture starts with the last
    // row and, within it, the last column; every other side's with [0, 0].
    const bool isWhiteView = playerColor_ == GameColor::White;
    for (int i = 0; i < boardNumbersCount_; ++i) {
        // Only the order of creation depends on the view, not the addresses: on an 8x8 board
        // White's picture starts with [7, 7] and ends with [0, 0], Black's runs the other way.
        const int row = isWhiteView ? boardNumbersCount_ - 1 - i : i;
        view().OnRowCreated(row);
        for (int j = 0; j < boardSymbolsCount_; ++j) {
            const int column = isWhiteView ? boardSymbolsCount_ - 1 - j : j;
            Place& place = PlaceAt(row, column);
            // Overwrites whatever an earlier grid left in this slot. The slot depends on the
            // column count: with 4 columns, [2, 3] is index 11.
            place = Place{row, column, nullptr, this};
            view().OnPlaceCreated(place);
            input_.OnPlaceCreated(place);
        }
    }
}

void Board::InitializePieces(const std::vector<PieceType>& whiteSquad,
                             const std::vector<PieceType>& blackSquad) {
    const int last = boardNumbersCount_ - 1;
    for (int i = 0; i < boardSymbolsCount_; ++i)
        InitializePiece(PlaceAt(0, i), whiteSquad[static_cast<size_t>(i)], GameColor::White);
    for (int i = 0; i < boardSymbolsCount_; ++i)
        InitializePiece(PlaceAt(last, i), blackSquad[static_cast<size_t>(i)], GameColor::Black);
    for (int i = 0; i < boardSymbolsCount_; ++i)
        InitializePiece(PlaceAt(1, i), PieceType::Pawn, GameColor::White);
    for (int i = 0; i < boardSymbolsCount_; ++i)
        InitializePiece(PlaceAt(last - 1, i), PieceType::Pawn, GameColor::Black);
}

// The fixed row 7 relies on the caller having checked for 8 rows.
void Board::InitializePieces1x8() {
    InitializePiece(PlaceAt(0, 0), PieceType::King, GameColor::White);
    InitializePiece(PlaceAt(1, 0), PieceType::Queen, GameColor::White);
    InitializePiece(PlaceAt(7, 0), PieceType::King, GameColor::Black);
}

void Board::InitializePieces4x8() {
    InitializePiece(PlaceAt(0, 0), PieceType::King, GameColor::White);
    for (int i = 1; i < 4; ++i)
        InitializePiece(PlaceAt(0, i), PieceType::Queen, GameColor::White);
    for (int i = 0; i < 4; ++i)
        InitializePiece(PlaceAt(1, i), PieceType::Pawn, GameColor::White);
    InitializePiece(PlaceAt(7, 0), PieceType::King, GameColor::Black);
    for (int i = 0; i < 4; ++i)
        InitializePiece(PlaceAt(6, i), PieceType::Pawn, GameColor::Black);
}

void Board::DeInitialize() {
    // The input lets go first, while the places its markers and selection refer to still stand.
    input_.OnCleared();
    // Every place empties first, so a King that still reacts to its removal finds no Prince.
    for (Place& place : Places())
        place.piece = nullptr;
    // pieces_ also holds pieces removed earlier, so these are passed again. The size is read anew
    // at each step, so the loop would also reach a piece added meanwhile.
    for (size_t i = 0; i < pieces_.size(); ++i)
        RemovePieceAtOnce(*pieces_[i]);
    pieces_.clear();
    // These lists hold plain pointers to the pieces just freed, so they have to be emptied along
    // with pieces_.
    pendingActivation_.clear();
    endOfFrameRemovals_.clear();
    // Before the first set-up there is no grid, and the view is not told of a clearing.
    if (boardNumbersCount_ > 0)
        view().OnBoardCleared();
    boardNumbersCount_ = 0;
    boardSymbolsCount_ = 0;
}

void Board::SetKingsShouldExecuteOnRemove(bool isShouldExecuteOnRemove) {
    // Reaches only the pieces that exist now; those created later are not touched, so the call
    // must come before the clearing it is meant for.
    for (const auto& piece : pieces_)
        piece->SetRemovalReaction(isShouldExecuteOnRemove);
}

}  // namespace chess
