#pragma once
// The board: a grid of places, each holding at most one piece, and everything that happens on
// it. It sets itself up from two squads, turns the player's taps into moves (ClickRegime) and
// executes moves in a fixed order: the piece's own move, the last-move colours, the OnMoveMaked
// round, then the removals the move left for the end of its frame (a blast, a conversion, a
// replaced pawn or prince), then the activation of the pieces the move created. It is headless
// and deterministic: it tells a BoardView what changed and a BoardMatchLink what the match must
// act on, and a move depends only on the board and its randomParameter.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "board/board_match_link.h"
#include "board/board_view.h"
#include "board/piece.h"
#include "board/place.h"
#include "board/position.h"
#include "data/game_data.h"
#include "platform/random/random.h"

namespace chess {

enum class ClickRegime : int32_t { chooseFigureToMove = 0, choosePlaceToTake = 1 };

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

    explicit Board(const GameData& gameData);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void SetView(BoardView* view) { view_ = view ? view : &noView_; }
    void SetMatchLink(BoardMatchLink* link) { matchLink_ = link; }
    void SetColors(const BoardColors& colors);
    void SetRandomSeed(uint64_t seed) { rnd_ = Random(seed); }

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
    const BoardColors& colors() const { return colors_; }
    Color BaseColor(const Place& place) const;

    // ---- Moves
    // Plays one move as it comes (no legality check): the piece's MakeMove, the last-move
    // colours, the OnMoveMaked round, the end-of-frame removals. A move that names no piece or
    // a place off the board, or a randomParameter outside 0..99, is logged and not played.
    MoveResult MakeMove(const BoardMove& move);
    // The server's relay of an accepted move: sets turnColor; plays it unless it is this
    // client's own move, whose echo it only acknowledges; refreshes the selection.
    void MakeObserverMove(GameColor _turnColor, const BoardMove& move);
    // Whether `mover` may play this move on this board: its own piece, a listed target.
    bool IsLegalMove(GameColor mover, PlaceAddress start, PlaceAddress target);

    // ---- Move input
    // The tap handler (Place::OnClick); ignored while a search runs on this board.
    void CheckPlaceForMove(Place& place);
    // Plays the chosen move here with a fresh randomParameter and sends it to the match.
    void StartMakeMove();
    ClickRegime clickRegime() const { return clickRegime_; }
    Place* selectedPlace() const { return selectedPlace_; }
    Place* startPlace() const { return startPlace_; }
    // The chosen piece's own list (not a copy): a later scan of that piece refills it.
    const Piece::Places& legalPlacesToMove() const {
        return legalPlacesToMove_ ? *legalPlacesToMove_ : noPlaces_;
    }
    const std::vector<Place*>& lastTurnPlaces() const { return lastTurnPlaces_; }
    bool isMoveDone() const { return isMoveDone_; }
    bool isLegalMovesShowing() const { return isLegalMovesShowing_; }
    // The player's option: show markers on the chosen piece's legal places.
    void SetShowPossibleMoves(bool isShowPossibleMoves) {
        isShowPossibleMoves_ = isShowPossibleMoves;
    }
    // While a search runs on this board's places, taps are ignored.
    void SetSearchRunning(bool isSearchRunning) { isSearchRunning_ = isSearchRunning; }
    bool isSearchRunning() const { return isSearchRunning_; }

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
    void ComputeLastTurnColors();
    void ResetInput();

    void ShowLegalPlacesToMove();
    void HideLegalPlacesToMove();
    void DrawAfterMove(Place& startPlace, Place& targetPlace);
    void ShowLastTurn();
    void HideLastTurn();
    void ChangePlacesColor(std::span<Place* const> places, Color whiteNewColor,
                           Color blackNewColor);
    void Paint(const Place& place, Color color);

    const GameData& gameData_;
    BoardView noView_;
    BoardView* view_ = &noView_;
    BoardMatchLink* matchLink_ = nullptr;
    BoardColors colors_;
    Color placeWhiteLastTurn_;
    Color placeBlackLastTurn_;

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

    // Move input.
    ClickRegime clickRegime_ = ClickRegime::chooseFigureToMove;
    Place* selectedPlace_ = nullptr;
    Place* startPlace_ = nullptr;
    const Piece::Places* legalPlacesToMove_ = nullptr;
    const Piece::Places noPlaces_;
    std::vector<Place*> lastTurnPlaces_;
    bool isLegalMovesShowing_ = false;
    bool isMoveDone_ = false;
    bool isShowPossibleMoves_ = true;
    bool isSearchRunning_ = false;
    Random rnd_;
};

}  // namespace chess
