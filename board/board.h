#pragma once
// The board: a grid of places, each holding at most one piece, and the rules of what happens on
// it. It sets itself up from two squads and executes moves in a fixed order: the piece's own
// move, the last-move colours, the OnMoveMaked round, then the removals the move left for the
// end of its frame (a blast, a conversion, a replaced pawn or prince), then the activation of
// the pieces the move created. The player's taps and the place colours live in its BoardInput.
// It is headless and deterministic: it tells a BoardView what changed and a BoardMatchLink what
// the match must act on, and a move depends only on the board and its randomParameter.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/board_input.h"
#include "board/board_match_link.h"
#include "board/board_view.h"
#include "board/piece.h"
#include "board/place.h"
#include "board/position.h"
#include "data/game_data.h"

namespace chess {

// What one executed move did.
struct MoveResult {
    bool isPlayed = false;         // false: the move named no piece on the board
    Place* targetPlace = nullptr;  // the place reached (a MadKnight may land elsewhere)
    bool isPowerChanged = false;
    GameColor lostColor = GameColor::Neither;  // a side whose King fell without a successor
};

class Board {
  public:
    static constexpr int kMaxNumbers = 8;  // rows
    static constexpr int kMaxSymbols = 8;  // columns
    static constexpr int kMaxPlaces = kMaxNumbers * kMaxSymbols;

    // The seed of a board that takes no taps (a referee's, the command line's): it never draws.
    static constexpr uint64_t kNoTapsSeed = 0;

    // randomSeed seeds the draws of this player's randomParameters (the tap machine's).
    Board(const GameData& gameData, uint64_t randomSeed);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void SetView(BoardView* view) { view_ = view ? view : &noView_; }
    void SetMatchLink(BoardMatchLink* link) { matchLink_ = link; }
    BoardMatchLink* matchLink() const { return matchLink_; }
    BoardInput& input() { return input_; }
    const BoardInput& input() const { return input_; }

    // ---- Set-up
    // Clears the board and builds it for playerColor's point of view: the grid, then the pieces
    // of the two squads (home rows, entry i on column i) and the two pawn rows, or the fixed
    // tutorial layouts of the 1x8 board and of the 4x8 board with an empty White squad. Refuses
    // (false, logged, board unchanged) a size beyond 4..8 rows and 1..8 columns or a squad
    // shorter than the row.
    bool BothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                              const std::vector<PieceType>& blackSquad, int _boardNumbersCount,
                              int _boardSymbolsCount, GameColor _playerColor);
    // Clears the board and sets up a written position; turnColor becomes its side to move.
    bool LoadPosition(const Position& position, GameColor _playerColor = GameColor::White);
    // Describes the board as a position (turnColor as the side to move).
    Position ToPosition() const;
    // Creates one piece on a place (the place now holds it). During a move it becomes active
    // after the move; otherwise at once. Neither creates nothing.
    Piece* InitializePiece(Place& place, PieceType pieceType, GameColor gameColor);
    // Removes every piece and place. A King whose removal reaction is on still reacts.
    void DeInitialize();
    // The tutorial turns the kings' reaction off before it rebuilds the board.
    void SetKingsShouldExecuteOnRemove(bool isShouldExecuteOnRemove);

    // ---- Reading
    int boardNumbersCount() const { return boardNumbersCount_; }
    int boardSymbolsCount() const { return boardSymbolsCount_; }
    Place& PlaceAt(int positionNumber, int positionSymbol) {
        return places_[static_cast<size_t>(positionNumber * boardSymbolsCount_ + positionSymbol)];
    }
    const Place& PlaceAt(int positionNumber, int positionSymbol) const {
        return places_[static_cast<size_t>(positionNumber * boardSymbolsCount_ + positionSymbol)];
    }
    // nullptr off the board.
    Place* FindPlace(int positionNumber, int positionSymbol);
    Place* FindPlace(PlaceAddress address) { return FindPlace(address.row, address.column); }
    const Place* FindPlace(PlaceAddress address) const;
    // Every place, row by row from row 0 and within a row from column 0.
    std::span<Place> Places() {
        return {places_.data(), static_cast<size_t>(boardNumbersCount_ * boardSymbolsCount_)};
    }
    std::span<const Place> Places() const {
        return {places_.data(), static_cast<size_t>(boardNumbersCount_ * boardSymbolsCount_)};
    }
    GameColor playerColor() const { return playerColor_; }
    // This client's copy of the side to move; Neither once a side has lost. The board keeps
    // its own unless the match hands it the variable it keeps the side to move in (the
    // GameManager's turnColor); then both read and write that one.
    GameColor turnColor() const { return *turnColor_; }
    void SetTurnColor(GameColor color) { *turnColor_ = color; }
    void UseTurnColorOf(GameColor& turnColor) { turnColor_ = &turnColor; }
    const GameData& gameData() const { return gameData_; }

    // ---- Moves
    // Plays one move as it comes (no legality check): the piece's MakeMove, the last-move
    // colours, the OnMoveMaked round, the end-of-frame removals. A move that names no piece or
    // a place off the board, or a randomParameter outside 0..99, is logged and not played.
    MoveResult MakeMove(const BoardMove& move);
    // Whether `mover` may play this move on this board: its own piece, a listed target.
    bool IsLegalMove(GameColor mover, PlaceAddress start, PlaceAddress target);

    // ---- Consistency: debug builds (and the sanitizer build the tests run in) check it after
    // every move and stop on a fault; tests also call it themselves.
    struct KingCounts {
        int white = 0;
        int black = 0;
    };
    // Each side's kings (King and ExtraKing) on the board.
    KingCounts CountKings() const;
    // What is wrong with the board's bookkeeping, in words; empty when nothing is. Every piece
    // not removed stands on exactly one place and no place holds a removed piece; each place
    // knows its board and address; a side whose last king fell since `before` has lost.
    std::string CheckConsistency(const KingCounts& before) const;

    // ---- OnMoveMaked: raised after every executed move. Listeners added here (the match
    // screen) are called before the pieces, in the order they were added.
    using MoveMakedListener = std::function<void(bool isPowerChanged)>;
    int AddMoveMakedListener(MoveMakedListener listener);
    void RemoveMoveMakedListener(int id);

    // ---- For the pieces
    BoardView& view() const { return *view_; }
    // Removes a piece now: its place (if it still holds it) reads empty, it stops listening,
    // and a King reacts (succession or the loss of its side).
    void RemovePieceAtOnce(Piece& piece);
    // Removes a piece after the current move's OnMoveMaked round, within the same move.
    void RemovePieceAtEndOfFrame(Piece& piece);
    // A King fell without a successor.
    void SideLost(GameColor looseColor);
    // True while the board is being destroyed: removals have no consequences any more.
    bool isClosing() const { return isClosing_; }

  private:
    bool PrepareGrid(int _boardNumbersCount, int _boardSymbolsCount, GameColor _playerColor);
    void InitializePlaces();
    void InitializePieces(const std::vector<PieceType>& whiteSquad,
                          const std::vector<PieceType>& blackSquad);
    void InitializePieces1x8();
    void InitializePieces4x8();
    void ActivatePendingPieces();
    void RunEndOfFrame();
    void RaiseOnMoveMaked(bool isPowerChanged);

    const GameData& gameData_;
    BoardView noView_;
    BoardView* view_ = &noView_;
    BoardMatchLink* matchLink_ = nullptr;

    int boardNumbersCount_ = 0;
    int boardSymbolsCount_ = 0;
    std::array<Place, kMaxPlaces> places_{};
    GameColor playerColor_ = GameColor::White;
    GameColor ownTurnColor_ = GameColor::White;
    GameColor* turnColor_ = &ownTurnColor_;

    // Every piece created since the last clearing; a removed piece stays here (marked removed)
    // so that references to it stay valid until the board is cleared.
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::vector<Piece*> pendingActivation_;
    std::vector<Piece*> endOfFrameRemovals_;
    std::vector<std::pair<int, MoveMakedListener>> moveMakedListeners_;
    int nextListenerId_ = 1;
    bool isInMove_ = false;
    bool isInSetUp_ = false;
    bool isClosing_ = false;
    GameColor lostColorOfMove_ = GameColor::Neither;
    BoardInput input_;
};

}  // namespace chess
