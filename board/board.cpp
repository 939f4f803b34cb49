/*
 * Keeps the pieces of a match and plays moves on its places. The board owns the pieces, while
 * places and queues hold plain pointers to them; removing a piece marks it and takes it off its
 * place but leaves the object in the list, so those pointers stay valid. During a move,
 * end-of-frame removals and the activation of new pieces are queued, and MakeMove works the queues
 * off in a fixed order after every listener has heard of the move. Outside a move both happen at
 * once, except that activation also waits during set-up.
 */
#include "board/board.h"

#include <algorithm>
#include <cstdlib>

#include "board/piece_factory.h"
#include "platform/log/log.h"

namespace chess {

namespace {
#ifdef NDEBUG
constexpr bool kCheckEveryMove = false;
#else
// Builds without NDEBUG count the kings before each move and check the whole board after it, which
// costs time on every move.
constexpr bool kCheckEveryMove = true;
#endif
}  // namespace

Board::Board(const GameData& gameData, uint64_t randomSeed)
    : gameData_(gameData), input_(*this, randomSeed) {}

Board::~Board() {
    // The match is going away: removals have no consequences any more.
    isClosing_ = true;
    // Destroys the pieces while the board's other members still exist. The closing flag has to be
    // set before.
    pieces_.clear();
}

// Numbers and symbols count from 0, so on a board with 8 numbers 7 is the last one and 8 gives
// null.
Place* Board::FindPlace(int positionNumber, int positionSymbol) {
    if (positionNumber < 0 || positionNumber >= boardNumbersCount_ || positionSymbol < 0 ||
        positionSymbol >= boardSymbolsCount_)
        return nullptr;
    return &PlaceAt(positionNumber, positionSymbol);
}

const Place* Board::FindPlace(PlaceAddress address) const {
    return const_cast<Board*>(this)->FindPlace(address);
}

// Answers null if no piece could be made, and then nothing has changed. Otherwise the board owns
// the piece, and the pointer is only for use.
Piece* Board::InitializePiece(Place& place, PieceType pieceType, GameColor gameColor) {
    std::unique_ptr<Piece> created = CreatePiece(*this, pieceType, gameColor);
    if (!created)
        return nullptr;
    Piece* piece = created.get();
    pieces_.push_back(std::move(created));
    piece->OnCreated(place);
    place.piece = piece;
    view().OnPieceCreated(*piece, place);
    pendingActivation_.push_back(piece);
    // In a move or a set-up the piece waits, so its Prepare sees the finished board and not one
    // half changed.
    if (!isInMove_ && !isInSetUp_)
        ActivatePendingPieces();
    return piece;
}

void Board::ActivatePendingPieces() {
    // Goes by index because Prepare may create pieces, which can move the vector's storage. A
    // piece removed while it waited is skipped.
    for (size_t i = 0; i < pendingActivation_.size(); ++i) {
        Piece* piece = pendingActivation_[i];
        if (!piece->IsRemoved())
            piece->Prepare();
    }
    pendingActivation_.clear();
}

void Board::RemovePieceAtOnce(Piece& piece) {
    if (piece.isRemoved_)
        return;
    // Set before the callbacks, so a removal they start for the same piece returns at once. The
    // same check makes a piece queued twice leave only once.
    piece.isRemoved_ = true;
    piece.isListening_ = false;
    for (Place& place : Places())
        if (place.piece == &piece)
            place.piece = nullptr;
    view().OnPieceRemoved(piece);
    piece.OnRemoved();
}

void Board::RemovePieceAtEndOfFrame(Piece& piece) {
    if (!isInMove_) {
        RemovePieceAtOnce(piece);
        return;
    }
    // The piece stays on its place until RunEndOfFrame, so it still hears OnMoveMaked for this
    // move.
    endOfFrameRemovals_.push_back(&piece);
}

void Board::RunEndOfFrame() {
    // A removal may queue more (a fallen King's Prince steps down), so the queue runs dry.
    for (size_t i = 0; i < endOfFrameRemovals_.size(); ++i)
        RemovePieceAtOnce(*endOfFrameRemovals_[i]);
    endOfFrameRemovals_.clear();
}

void Board::SideLost(GameColor looseColor) {
    *turnColor_ = GameColor::Neither;
    // MakeMove hands this on in its result, so a loss is also known on a board without a match
    // link.
    lostColorOfMove_ = looseColor;
    if (matchLink_)
        matchLink_->OnSideLost(looseColor);
}

int Board::AddMoveMakedListener(MoveMakedListener listener) {
    // Stores the id that the next line returns and then counts up, so ids are not used twice.
    moveMakedListeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
}

void Board::RemoveMoveMakedListener(int id) {
    std::erase_if(moveMakedListeners_, [id](const auto& entry) { return entry.first == id; });
}

void Board::RaiseOnMoveMaked(bool isPowerChanged) {
    // The size is read again at each step, so listeners or pieces added during the round are
    // called as well.
    for (size_t i = 0; i < moveMakedListeners_.size(); ++i)
        moveMakedListeners_[i].second(isPowerChanged);
    for (size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i]->IsListening())
            pieces_[i]->OnMoveMaked(isPowerChanged);
}

// Does not check whose turn it is or whether the move is legal; IsLegalMove answers that, except
// for the turn. A refused move returns before anything on the board has changed.
MoveResult Board::MakeMove(const BoardMove& move) {
    MoveResult result;
    Place* start = FindPlace(move.start);
    Place* target = FindPlace(move.target);
    // Stops a listener or piece from starting a second move inside this one, which would mix up
    // the two queues.
    if (isInMove_) {
        log::Debug("Board.MakeMove: a move is already being played");
        return result;
    }
    if (!start || !target) {
        log::Debug("Board.MakeMove: place off the board");
        return result;
    }
    if (!start->piece) {
        log::Debug("Board.MakeMove: no piece on the start place");
        return result;
    }
    if (!IsRandomParameterInRange(move.randomParameter)) {
        log::Debug("Board.MakeMove: randomParameter out of range");
        return result;
    }
    const KingCounts kingsBefore = kCheckEveryMove ? CountKings() : KingCounts{};
    // Step 1: the piece's own move; it may land elsewhere than the tapped target.
    isInMove_ = true;
    // Cleared for each move, so that a loss from an earlier one is not reported again.
    lostColorOfMove_ = GameColor::Neither;
    result.isPowerChanged = start->piece->MakeMove(*start, target, move.randomParameter);
    // Step 2: the last-move colours.
    input_.OnMovePlayed(*start, *target);
    // Step 3: the OnMoveMaked round; pieces removed at the end of the frame still take part.
    RaiseOnMoveMaked(result.isPowerChanged);
    // Step 4: the end-of-frame removals, then the pieces the move created become active.
    RunEndOfFrame();
    // Runs while isInMove_ is still set, so pieces created by a Prepare join the queue being
    // worked off.
    ActivatePendingPieces();
    isInMove_ = false;
    result.isPlayed = true;
    result.targetPlace = target;
    result.lostColor = lostColorOfMove_;
    if constexpr (kCheckEveryMove) {
        if (const std::string problem = CheckConsistency(kingsBefore); !problem.empty()) {
            log::Debug("Board.MakeMove: the board is inconsistent: " + problem);
            std::abort();
        }
    }
    return result;
}

// Compares the mover with the colour of the piece, not with the side whose turn it is.
bool Board::IsLegalMove(GameColor mover, PlaceAddress startAddress, PlaceAddress targetAddress) {
    Place* start = FindPlace(startAddress);
    Place* target = FindPlace(targetAddress);
    if (!start || !target || !start->piece || start->piece->gameColor != mover)
        return false;
    const Piece::Places& legal = start->piece->GetLegalPlacesToMove(*start);
    return std::find(legal.begin(), legal.end(), target) != legal.end();
}

Position Board::ToPosition() const {
    Position position;
    position.boardNumbersCount = boardNumbersCount_;
    position.boardSymbolsCount = boardSymbolsCount_;
    position.turnColor = *turnColor_;
    for (const Place& place : Places()) {
        // Every place gets an entry, an empty one too, so an entry's index tells which place it
        // belongs to.
        PlacePosition& entry = position.places.emplace_back();
        const Piece* piece = place.piece;
        if (!piece)
            continue;
        entry.pieceType = piece->pieceType;
        entry.gameColor = piece->gameColor;
        piece->SaveState(entry);
    }
    return position;
}

}  // namespace chess
