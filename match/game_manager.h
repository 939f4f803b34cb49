#pragma once
// GameManager: the referee of one match, run on the server (the headless match server, or the
// server inside the player's app for matches against the AI and the tutorial boards). It waits
// for the player objects, fixes the colours (the weaker squad plays White), starts the board
// and the clock, relays every move and asks the AI to answer, keeps the two clocks and the two
// long timers, relays draw offers, and at the first end of the game rates both players,
// stores the results and tells every client; a minute later the process quits.
//
// Authority. The manager keeps its own Board of the match, fed the moves it accepts, and
// checks every server call against the connection that sent it (see Refuse in
// game_manager_checks.cpp for the list). A refused call is logged with its reason and dropped;
// nothing else changes.
//
// Everything runs on the main thread through the scheduler; every routine of the manager stops
// at the end of the game and when the manager goes away.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_match.h"
#include "board/board.h"
#include "data/game_data.h"
#include "match/game_manager_host.h"
#include "match/match_backend.h"
#include "match/match_figures.h"
#include "platform/net/line_summary.h"
#include "platform/random/random.h"
#include "platform/rating/glicko2.h"
#include "platform/schedule/scheduler.h"

namespace chess {

class ServerAI;

class GameManager {
  public:
    // The system constant of the game's Glicko-2 updates.
    static constexpr double kTau = 0.75;
    // How long the match may last after a connection, and how long a server may wait for its
    // first player.
    static constexpr double kMatchTimerSeconds = 3600;
    static constexpr double kNeverConnectedSeconds = 18000;
    static constexpr double kQuitAfterEndSeconds = 60;
    // whitePositionValue of the two timer endings.
    static constexpr int kMatchTimerPositionValue = -123456;
    static constexpr int kNeverConnectedPositionValue = 123456;

    // `backend` may be null for a server that stores nothing (then a rated end logs once that
    // its results are not stored). `wallClockMicros` answers the current instant for the daily win
    // bonus (the system clock when empty); the server's local date is that instant in its time
    // zone.
    GameManager(const GameData& gameData, Scheduler& scheduler, GameManagerHost& host,
                MatchBackend* backend, int _mainTime, int _reserveTime,
                std::function<int64_t()> wallClockMicros = {});
    ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // ---- Events of the player objects on the server
    // A player object has received its client's data (Player.OnNewPlayerConnected).
    void OnNewPlayerConnected();
    // A player object stopped on the server: its client left, or (`connectionLost`) its
    // connection was lost, for which the seat may be kept (below).
    void OnPlayerStopped(const MatchPlayer& player, bool connectionLost = false);

    // ---- Seats kept for players whose connection is lost (game_manager_seats.cpp). With a
    // grace time above 0, each side of a match between people or against this server's AI gets
    // a seat once its colour is fixed, and its client a secret key for it. A player whose
    // connection is lost during the game keeps the seat for the grace time, while its clock runs
    // as usual and every client hears each second how long is left; a new connection that
    // shows the key takes the seat back (a connection that still holds it goes) and receives
    // the whole match. When the time is up the side loses by Disconnect. 0, the default, ends
    // the game at once, as inside the app.
    void SetReconnectSeconds(int seconds) { reconnectSeconds_ = seconds; }
    int reconnectSeconds() const { return reconnectSeconds_; }
    // The sides have their seats: the match takes no new player, but its own may come back.
    bool AreSeatsKept() const { return !seats_.empty(); }
    // The side whose seat waits for its player, or none.
    bool IsAway(GameColor color) const;
    struct SeatReclaim {
        MatchPlayer player;                         // the seat's player, on the new connection
        std::optional<net::ConnectionId> replaced;  // a connection that still held the seat
    };
    // The seat `seatKey` opens, for `connection`; nothing (and a log line) when none does.
    std::optional<SeatReclaim> ReclaimSeat(net::ConnectionId connection,
                                           const std::string& seatKey);
    // The player of a reclaimed seat counts again: it gets a new key and the whole match.
    void OnSeatReclaimed(const MatchPlayer& player);
    // The whole match as a returning client needs it.
    MatchResume Resume() const;

    void TutorialInit(TutorialStage _tutorialStage);

    // ---- Server calls, with the connection that sent them
    void StartBoardGenerating(net::ConnectionId sender);
    void CheckAIForMoveRpc(net::ConnectionId sender);
    void AdjustTimeAfterPause(net::ConnectionId sender, int timeLag, GameColor playerColor);
    void MakeServerMove(net::ConnectionId sender, const BoardMove& move);
    void OfferDrawServer(net::ConnectionId sender);
    void MakeDefaultDrawStatusServer(net::ConnectionId sender);
    void GameEnd(net::ConnectionId sender, GameColor looseColor, GameEndReason gameEndReason,
                 int whitePositionValue);

    // ---- Server operations
    void CheckAIForMove();
    void GameEndOnServer(GameColor looseColor, GameEndReason gameEndReason, int whitePositionValue);
    void InitWinnerMultiplier(GameEndPlayerInfo& record);
    void InitRate(GameEndPlayerInfo& record, const rating::Glicko2Rating& newRating);
    void SaveGameEndDataOnBackend(GameEndPlayerInfo gameEndPlayerInfo, GameEndReason gameEndReason,
                                  GameColor loseColor, GameColor playerColor,
                                  int whitePositionValue);
    void PostEndGame();

    // The server's own board of the match.
    const Board& ServerBoard() const { return board_; }
    // The side whose King fell without successor on that board first, or Neither.
    GameColor BoardLostColor() const { return boardLostColor_; }

    // ---- A match server plays the AI's side itself: `ai` builds the AI's squad and searches
    // its moves on the server's board, and a client's move for the AI's side is refused.
    // Without it the player's client runs the AI, as inside the app.
    void PlayAIOnServer(ServerAI& ai) { serverAI_ = &ai; }
    bool IsAIPlayedHere() const { return serverAI_ != nullptr; }

    // ---- The match as the referee keeps it (whole seconds for the clocks)
    GameColor turnColor() const { return turnColor_; }
    bool vsAI() const { return vsAI_; }
    bool vsFriend() const { return vsFriend_; }
    TutorialStage tutorialStage() const { return tutorialStage_; }
    BoardFormat boardFormat() const { return boardFormat_; }
    int whiteMainTime() const { return whiteMainTime_; }
    int whiteReserveTime() const { return whiteReserveTime_; }
    int blackMainTime() const { return blackMainTime_; }
    int blackReserveTime() const { return blackReserveTime_; }
    const std::optional<std::string>& sessionID() const { return sessionID_; }
    GameColor AIColor() const { return AIColor_; }
    // The squads the board was set up with.
    const std::vector<PieceType>& whiteSquad() const { return whiteSquad_; }
    const std::vector<PieceType>& blackSquad() const { return blackSquad_; }
    const GameEndPlayerInfo& whiteGameEndPlayerInfo() const { return whiteGameEndPlayerInfo_; }
    const GameEndPlayerInfo& blackGameEndPlayerInfo() const { return blackGameEndPlayerInfo_; }
    int whiteOriginalRate() const { return whiteOriginalRate_; }
    int blackOriginalRate() const { return blackOriginalRate_; }
    bool isGameEnded() const { return isGameEnded_; }
    int moveNumber() const { return moveNumber_; }
    // The whitePositionValue of the accepted end.
    int endWhitePositionValue() const { return endWhitePositionValue_; }
    // The losing side (Neither for a draw) and the reason of the accepted end.
    GameColor endLoseColor() const { return endLoseColor_; }
    GameEndReason endReason() const { return endReason_; }
    // The largest rating change of the match; the first player's data sets it.
    void SetRateLimit(int limit) { rateLimit_ = limit; }
    // What this referee counted for the operator.
    const MatchFigures& Figures() const { return figures_; }

  private:
    // The match as the server's AI sees it: its side is AIColor, the player's the other.
    class ServerAIMatch final : public AIMatch {
      public:
        explicit ServerAIMatch(GameManager& manager) : manager_(manager) {}
        GameColor turnColor() const override { return manager_.turnColor_; }
        // The referee alone turns the side to move.
        void SetTurnColor(GameColor) override {}
        GameColor playerGameColor() const override;
        bool isGameEnded() const override { return manager_.isGameEnded_; }
        int opponentReserveTimeForAI() const override;
        void ShowDrawOffer() override { manager_.OfferDrawFromAI(); }
        void MakeServerMove(const BoardMove& move) override { manager_.MakeAIMove(move); }

      private:
        GameManager& manager_;
    };

    // ---- The server's AI (game_manager_server_ai.cpp)
    void StartServerAI();
    void AskServerAIForMove();
    void MakeAIMove(const BoardMove& move);
    void OfferDrawFromAI();
    // A draw offer of the player: the AI takes it (the game ends a few seconds later, as the
    // app's answer comes) or lets it pass. True when the AI handled it.
    bool AnswerDrawOfferWithServerAI();

    // The move on the server's board, then its relay.
    void ApplyMove(const BoardMove& move);
    // One second of the clock routine (TimeManagement); false once the game has ended.
    bool TimeManagementTick();
    void StartTimeManagement();
    void StartBoard(const std::vector<PieceType>& white, const std::vector<PieceType>& black,
                    int rows, int columns);
    void RelayMove(const BoardMove& move);
    // The local midnight of today, and whether an instant falls on today's local date.
    DateTime LocalMidnightToday() const;
    bool IsToday(const DateTime& date) const;

    // ---- Seats (game_manager_seats.cpp)
    struct Seat {
        GameColor color = GameColor::Neither;
        net::ConnectionId connection = net::kLocalConnection;  // the one that holds it now
        std::string key;                                       // the newest one handed out
        // The one its client is known to hold: the first, then the last it came back with. A
        // new key may be lost with the connection it went out on, so this one opens the seat
        // too until the client shows the new one.
        std::string heldKey;
        std::optional<MatchPlayer> away;  // the player, while its connection is gone
        double awayUntil = 0;             // scheduler time the grace ends
        RoutineHandle grace;
    };
    void IssueSeat(const MatchPlayer& player);
    Seat* SeatOf(GameColor color);
    // Keeps the seat of a player whose connection was lost; false when it may not be kept.
    bool KeepSeat(const MatchPlayer& player);

    // ---- Checks of the server calls (game_manager_checks.cpp). Each answers the reason a
    // call is refused, or nothing when it is accepted.
    MatchPlayer* FindSender(net::ConnectionId sender) const;
    std::optional<std::string> CheckMove(net::ConnectionId sender, const BoardMove& move);
    std::optional<std::string> CheckGameEnd(net::ConnectionId sender, GameColor looseColor,
                                            GameEndReason gameEndReason);
    std::optional<std::string> CheckAdjustTime(net::ConnectionId sender, GameColor playerColor);
    int PiecesOnBoard() const;
    void Refuse(std::string_view call, net::ConnectionId sender, std::string_view reason) const;

    // ---- State (whole seconds for the clocks)
    int mainTime_;
    int reserveTime_;
    GameColor turnColor_ = GameColor::White;
    bool vsAI_ = false;
    bool vsFriend_ = false;
    BoardFormat boardFormat_ = BoardFormat::_8x8;
    int whiteReserveTime_ = 0;
    int blackReserveTime_ = 0;
    int blackMainTime_ = 0;
    int whiteMainTime_ = 0;
    TutorialStage tutorialStage_ = TutorialStage::TutorialPassed;
    std::optional<std::string> sessionID_;
    GameColor AIColor_ = GameColor::Neither;
    GameEndPlayerInfo whiteGameEndPlayerInfo_;
    GameEndPlayerInfo blackGameEndPlayerInfo_;
    int rateLimit_ = 0;
    int whiteOriginalRate_ = 0;
    int blackOriginalRate_ = 0;
    std::vector<PieceType> whiteSquad_;
    std::vector<PieceType> blackSquad_;
    bool isFirstPlayerSynced_ = false;
    bool isGameEnded_ = false;
    int moveNumber_ = 0;
    int endWhitePositionValue_ = 0;  // of the accepted end
    GameColor endLoseColor_ = GameColor::Neither;
    GameEndReason endReason_ = GameEndReason::Draw;

    const GameData& gameData_;
    Scheduler& scheduler_;
    GameManagerHost& host_;
    MatchBackend* backend_;
    std::function<int64_t()> wallClockMicros_;

    // A client that floods false calls makes the same refusal line over and over: repeats are
    // counted and summed up instead of written one by one.
    mutable net::LineSummary refusals_{scheduler_};
    Board board_;
    bool isBoardStarted_ = false;
    GameColor boardLostColor_ = GameColor::Neither;  // a side whose King fell on our board
    std::set<net::ConnectionId> drawOffers_;         // who offered a draw still open
    std::set<net::ConnectionId> boardRequestedBy_;
    double turnStartedAt_ = 0;  // scheduler time when the current side began to move

    ServerAI* serverAI_ = nullptr;
    ServerAIMatch aiMatch_{*this};
    int aiAskedAtMove_ = -1;        // moveNumber of the AI's turn the server's AI is playing
    bool isAIDrawOffered_ = false;  // the server's AI offered a draw still open
    Random rnd_{TickSeed16()};      // the pause before the AI's answer to a draw offer

    int reconnectSeconds_ = 0;
    std::vector<Seat> seats_;
    bool isReclaiming_ = false;     // a seat changes connection: its old one stops
    std::vector<BoardMove> moves_;  // relayed on the current board, in order

    RoutineGroup routines_;  // the clock, both timers and the grace times
    RoutineHandle timeManagement_;
    RoutineHandle postEndGame_;
    mutable MatchFigures figures_;  // a refusal counts, though it changes nothing of the match
};

}  // namespace chess
