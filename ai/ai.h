#pragma once
// The AI opponent of a match against the computer. It lives on the player's client: it builds
// its squad before the match, has a name and a rating derived from the player's, and plays its
// moves on the client's own board. A move is a negamax alpha-beta search over virtual moves
// (only occupants move) to a depth chosen per move from the rating and the material balance,
// run on a worker thread over a compact copy of the board (ai/search), then handed back to the
// main thread after a human-like pause and sent like a player's move.
//
// Threads: everything here runs on the main thread except the search itself, which gets its
// own copy of the position and returns a value. While a search runs the board ignores taps.
// When a search is started while another still runs (the app regained focus), the newest one
// alone may offer a draw and send its move; an older one only records its score.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_match.h"
#include "ai/search/evaluation.h"
#include "ai/search/search.h"
#include "ai/strength.h"
#include "board/board.h"
#include "board/virtual_move.h"
#include "data/date_time.h"
#include "data/game_data.h"
#include "platform/random/random.h"
#include "platform/schedule/scheduler.h"
#include "platform/tasks/task_pool.h"

namespace chess {

class AI {
  public:
    // A candidate move of the search, over the board's places.
    struct Move : VirtualMove {
        int32_t checkPriority = 0;  // reserved: the generator orders moves by groups instead
    };

    // The draw offer waits this long after the previous one.
    static constexpr int64_t kDrawOfferIntervalMicros = 60LL * 1000000LL;

    // `tasks` runs the searches; `now` reads the wall clock for the draw offers (the system
    // clock when empty). `seed` seeds rnd.
    AI(GameData& gameData, Scheduler& scheduler, TaskPool& tasks, uint64_t seed,
       std::function<DateTime()> now = {});
    ~AI();
    AI(const AI&) = delete;
    AI& operator=(const AI&) = delete;

    // ---- Who the AI is
    // Called by the match screen when it is set up, after the board.
    void Initialize(Board& board, AIMatch& match);
    std::string AIName();
    // The AI's squad in board order for a player whose stock holds `stock` (one entry each).
    std::vector<PieceType> AISquad(const std::vector<PieceType>& stock);
    int SquadPower(const std::vector<PieceType>& squad) const;
    // Sets and answers AIrate, and sets minDepth and maxDepth.
    int AIRate();
    // The depth of the next search.
    int ChoosenDepth();

    // ---- Evaluation and search over the board
    int32_t PositionValue(GameColor color) const;
    // The moves of `color`: captures, then quiet moves, then quiet pawn moves.
    std::vector<Move> GenerateLegalMoves(GameColor color);
    int32_t AlphaBeta(int depth, int32_t alpha, int32_t beta, GameColor color);
    // The best score and every root move reaching it, for the side to move.
    std::pair<int32_t, std::vector<Move>> SearchBestMoves(int searchDepth);
    // The number of move sequences `depth` plies long (1 for depth 0).
    int64_t CountOfPossiblePositions(int depth, GameColor color);

    // ---- Playing
    // The server's observer call when the AI is to move.
    void DoAIMoveLikeHuman();
    // Starts a search on a worker, with a pause unless `isNullWaitingTime`.
    void DoAIBestMoveWithAsync(bool isNullWaitingTime);
    // The search and the sending of the move, here and now (the test-account path).
    void DoAIBestMoveTask();
    // The server's observer call when `_turnColor`'s time ran out: the client of that player
    // moves for him at random.
    void DoRandomMove(GameColor _turnColor);
    int SameScoresInLastTenMoves() const;
    bool IsAgreeWithDraw() const;
    // True from the start of a search until its result is back on the main thread.
    bool IsSearching() const { return runningSearches_ > 0; }

    // The side the AI plays, the stock its squads come from, and the pause before the move
    // of the search running now (in seconds).
    GameColor myGameColor() const { return myGameColor_; }
    const PiecesAmount& standartStock() const { return standartStock_; }
    int waitingTimeMainThread() const { return waitingTimeMainThread_; }

    // ---- State the match screen and the tests set (and read)
    bool isCanContinue = false;  // false while the app is in the background
    int minDepth = 0;
    int maxDepth = 1;
    std::vector<PieceType> piecesNotForAI{PieceType::Neither};
    bool isTest = false;
    int moveNumber = 0;
    int AIrate = 0;
    Random rnd;
    DateTime lastDrawOffer = DateTime::Min();
    int rateLimit = 0;
    std::map<int32_t, int32_t> moveScores;

  private:
    // The AI's own state.
    bool isCustomSquad_ = false;
    std::vector<PieceType> customSquad_;
    PiecesAmount standartStock_;
    int positionEvaluated_ = 0;
    int waitingTimeMainThread_ = 0;
    bool isTutorialStageMainThread_ = false;
    GameColor myGameColor_ = GameColor::White;

    // Everything a search needs, copied on the main thread.
    struct SearchRequest {
        int generation = 0;
        int moveNumber = 0;
        int depth = 0;
        search::Side side = search::kWhite;
        search::SearchPosition position;
        uint64_t seed = 0;
        double startTime = 0;
        int waitingTime = 0;
        bool isTutorial = false;
    };
    struct SearchOutcome {
        int32_t score = 0;
        std::vector<search::Move> bestMoves;
        int64_t leaves = 0;
    };

    SearchRequest PrepareSearch();
    static SearchOutcome RunSearch(const SearchRequest& request,
                                   const search::Evaluation& evaluation, uint64_t excludedKinds);
    void FinishSearch(const SearchRequest& request, const SearchOutcome& outcome);
    void SendMove(int generation, search::Move move);
    search::SearchPosition Snapshot() const;
    uint64_t ExcludedKinds() const;
    // The evaluation's tables for the current piece values (the balance tables may change).
    search::Evaluation MakeEvaluation() const;
    bool IsTutorial() const;
    Move ToBoardMove(search::Move move);
    DateTime Now() const;

    GameData& gameData_;
    Scheduler& scheduler_;
    TaskPool& tasks_;
    std::function<DateTime()> now_;
    Board* board_ = nullptr;
    AIMatch* match_ = nullptr;
    int searchGeneration_ = 0;
    int runningSearches_ = 0;
    RoutineGroup routines_;
    // Lets a result that comes back after the AI is gone find out and do nothing.
    std::shared_ptr<AI*> self_;
};

}  // namespace chess
