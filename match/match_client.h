#pragma once
// A headless client's side of a match (the bot's): its own board, fed by the server's
// observer calls, its side, its moves and the result. It plays a random legal move of its
// side when its turn comes, the capture of the enemy King before any other and captures before
// quiet moves, answers the server's random-move request for its side, and, against the AI,
// plays the AI's side the same way when the server asks for the AI's move. When a King falls
// on its board without successor, or only two pieces are left, it reports the end as every
// client does. Who the player is (name, squad, rating) is its player object's business; the
// player object tells this client its side once the server has fixed it. Against the AI, when
// given one, the AI searches the AI's moves on this board as it does in the app (answering at
// once, without its human-like pause); without one the AI's side is played like its own.
//
// Its own moves are random unless it is given its own AI, which then searches them on this board
// (on a worker, answering at once), or a script, whose moves it plays in order on its turns
// (the server's random-move request still gets a random move) and after which it plays random
// moves; a scripted move that is not legal on this board stops it (HasFailed). Every move the
// server relays is logged as "move COLOR SR SC TR TC RANDOM", COLOR the side that moved.
//
// For tests of the server's authority it can send one false call during the game (an illegal
// move, a move out of turn, a false claim that the other King fell, a resignation for the
// other side), flood the server with copies of each own move, and stop moving altogether (a
// player who walked away).
//
// After a lost connection, once its player object took the seat back, the server sends the
// whole match: the client builds its board again from the squads and every move, takes the
// clocks and goes on ("resumed after N moves"). A side whose player is away is logged
// ("player away COLOR", "player back COLOR").

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_match.h"
#include "board/board.h"
#include "data/game_data.h"
#include "match/match_resume.h"
#include "match/move_script.h"
#include "match/wire/remote_calls.h"
#include "platform/random/random.h"
#include "platform/schedule/scheduler.h"

namespace chess {

enum class MatchCheat { None, Illegal, OutOfTurn, FalseClaim, ResignOther };

struct MatchClientOptions {
    MatchCheat cheat = MatchCheat::None;
    bool isStopMoving = false;           // never moves, not even when the server asks
    int quitAfterMoves = 0;              // above 0: wants to leave after that many of its own moves
    bool vsAI = false;                   // also plays the AI's side when asked
    AI* ai = nullptr;                    // against the AI: the AI that searches its moves
    AI* ownAI = nullptr;                 // the AI that searches this client's own moves
    int ownAIDepth = 0;                  // above 0: every search of ownAI goes this deep
    std::vector<ScriptedMove> script{};  // this client's first moves, in order
    int floodCopies = 0;                 // each own move is sent this many more times at once
    double moveDelaySeconds = 0.02;
    uint64_t seed = 1;
};

struct MatchResult {
    GameColor loseColor = GameColor::Neither;
    GameEndReason gameEndReason = GameEndReason::Draw;
    GameEndPlayerInfo white;
    GameEndPlayerInfo black;
};

class MatchClient final : public BoardMatchLink, public AIMatch {
  public:
    MatchClient(const GameData& gameData, Scheduler& scheduler, wire::SceneEndpoints endpoints,
                MatchClientOptions options);
    ~MatchClient() override;
    MatchClient(const MatchClient&) = delete;
    MatchClient& operator=(const MatchClient&) = delete;

    // The side the server gave this client's player (InitializeInitInfoOnObserver of its own
    // player object).
    void SetPlayerColor(GameColor color) { playerColor_ = color; }
    GameColor playerColor() const { return playerColor_; }

    const Board& board() const { return board_; }
    const std::optional<MatchResult>& result() const { return result_; }
    int movesSeen() const { return movesSeen_; }
    // Seconds from sending each own move to the server's relay of it, on the scheduler's clock.
    const std::vector<double>& relayRoundTrips() const { return relayRoundTrips_; }
    int randomMoveRequests() const { return randomMoveRequests_; }
    // The client leaves the match now (quitAfterMoves reached); its program disconnects.
    bool WantsToQuit() const {
        return options_.quitAfterMoves > 0 && ownMoves_ >= options_.quitAfterMoves;
    }
    // A scripted move was not legal on this board; the client no longer moves.
    bool HasFailed() const { return isFailed_; }
    // Raised once when the server's result arrives.
    std::function<void(const MatchResult&)> onGameEnd;
    // Raised after each own move has gone to the server.
    std::function<void()> onOwnMoveSent;
    // Raised when the server sent the whole match after this client took its seat back, and
    // the board was built again from it.
    std::function<void()> onResumed;

    // BoardMatchLink and AIMatch: the server call of a move made here.
    void MakeServerMove(const BoardMove& move) override;
    void OnSideLost(GameColor looseColor) override;

    // AIMatch
    GameColor turnColor() const override { return board_.turnColor(); }
    void SetTurnColor(GameColor color) override { board_.SetTurnColor(color); }
    GameColor playerGameColor() const override { return playerColor_; }
    bool isGameEnded() const override { return result_.has_value(); }
    int opponentReserveTimeForAI() const override { return aiReserveTime_; }
    // A headless player lets the AI's draw offers pass.
    void ShowDrawOffer() override;

  private:
    // The match as the own AI sees it: this client's side is the AI's side.
    class OwnSide final : public AIMatch {
      public:
        explicit OwnSide(MatchClient& client) : client_(client) {}
        GameColor turnColor() const override { return client_.board_.turnColor(); }
        void SetTurnColor(GameColor color) override { client_.board_.SetTurnColor(color); }
        GameColor playerGameColor() const override { return client_.Opponent(); }
        bool isGameEnded() const override { return client_.result_.has_value(); }
        int opponentReserveTimeForAI() const override { return client_.ownReserveTime_; }
        void ShowDrawOffer() override {}
        void MakeServerMove(const BoardMove& move) override { client_.SendOwnMove(move); }

      private:
        MatchClient& client_;
    };
    void OnBothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                                const std::vector<PieceType>& blackSquad, int rows, int columns);
    void OnMakeObserverMove(GameColor turnColor, const BoardMove& move);
    // Builds the board again from the server's squads and moves; the moves not seen before are
    // logged as if relayed now.
    void OnResumeMatch(const MatchResume& resume);
    void ScheduleMove();
    // randomParameter 0 for the AI's and the automatic moves.
    void PlayMove(GameColor side, bool isAutomatic);
    // A legal move of side (a King capture first, then a capture, then any), randomParameter 0.
    std::optional<BoardMove> ChooseMove(GameColor side);
    // The next scripted move, checked on this board, with its randomParameter or a fresh one;
    // empty (and failed) when it is not legal.
    std::optional<BoardMove> ScriptedChoice(GameColor side);
    void SendOwnMove(const BoardMove& move);
    // The wire call MakeServerMove of a move, in its five int32 fields.
    void SendServerMove(const BoardMove& move);
    void LogMove(const BoardMove& move);
    void SendCheatBeforeMove(GameColor side);
    void CheckTwoPieces();
    GameColor Opponent() const {
        return playerColor_ == GameColor::White ? GameColor::Black : GameColor::White;
    }

    Scheduler& scheduler_;
    wire::SceneEndpoints endpoints_;
    MatchClientOptions options_;
    Board board_;
    Random rnd_;
    GameColor playerColor_ = GameColor::Neither;
    bool isBoardReady_ = false;
    bool isAwaitingEcho_ = false;
    double echoAwaitedSince_ = 0;
    std::vector<double> relayRoundTrips_;
    bool isCheatSent_ = false;
    bool isEndSent_ = false;
    int movesSeen_ = 0;
    int randomMoveRequests_ = 0;
    int ownMoves_ = 0;
    int aiReserveTime_ = 0;
    int ownReserveTime_ = 0;
    size_t scriptNext_ = 0;
    bool isFailed_ = false;
    std::set<GameColor> awayColors_;  // sides whose player is away
    bool isReplaying_ = false;        // the board is being built again: nothing is reported
    OwnSide ownSide_{*this};
    std::optional<MatchResult> result_;
    RoutineGroup routines_;
};

}  // namespace chess
