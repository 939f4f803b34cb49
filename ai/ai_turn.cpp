// The AI's turn: the pause, the search on a worker, the draw offer and the sending of the move,
// the random move of a player out of time, and the AI's view on draws.

#include <algorithm>
#include <cmath>

#include "ai/ai.h"
#include "platform/log/log.h"

namespace chess {

void AI::DoAIMoveLikeHuman() {
    if (isTest)
        DoAIBestMoveTask();
    else
        DoAIBestMoveWithAsync(false);
}

void AI::DoAIBestMoveWithAsync(bool isNullWaitingTime) {
    if (!board_ || !match_) {
        log::Debug("AI: not initialized, no move");
        return;
    }
    // A game that has ended (a won tutorial board among them) has nothing left to search.
    if (match_->isGameEnded()) {
        log::Debug("AI: the game has ended, no search");
        return;
    }
    // Step 1. The thinking time.
    int a = 0;
    if (!isNullWaitingTime) {
        if (moveNumber == 0)
            a = rnd.Range(3, 9);
        else if (match_->opponentReserveTimeForAI() < moveNumber ||
                 match_->opponentReserveTimeForAI() < 60)
            a = rnd.Range(1, 9);
        else
            a = rnd.Range(1, moveNumber + 1);
    }
    // Step 2. What the worker's result will need on the main thread.
    waitingTimeMainThread_ = a;
    isTutorialStageMainThread_ = IsTutorial();

    // Step 3. The search on a worker; the board ignores taps until it is back.
    SearchRequest request = PrepareSearch();
    ++runningSearches_;
    board_->input().SetSearchRunning(true);
    const search::Evaluation evaluation = MakeEvaluation();
    const uint64_t excluded = ExcludedKinds();
    std::weak_ptr<AI*> alive = self_;
    tasks_.Run([request, evaluation, excluded] { return RunSearch(request, evaluation, excluded); })
        .Then(scheduler_, [alive, request](SearchOutcome outcome) {
            const std::shared_ptr<AI*> self = alive.lock();
            if (!self || !*self)
                return;
            AI& ai = **self;
            if (--ai.runningSearches_ == 0 && ai.board_)
                ai.board_->input().SetSearchRunning(false);
            ai.FinishSearch(request, outcome);
        });
}

void AI::DoAIBestMoveTask() {
    if (!board_ || !match_) {
        log::Debug("AI: not initialized, no move");
        return;
    }
    if (match_->isGameEnded()) {
        log::Debug("AI: the game has ended, no search");
        return;
    }
    const SearchRequest request = PrepareSearch();
    FinishSearch(request, RunSearch(request, MakeEvaluation(), ExcludedKinds()));
}

AI::SearchRequest AI::PrepareSearch() {
    SearchRequest request;
    request.generation = ++searchGeneration_;
    moveNumber += 1;
    request.moveNumber = moveNumber;
    positionEvaluated_ = 0;
    request.startTime = scheduler_.Now();
    request.depth = ChoosenDepth();
    request.side = search::SideOf(match_->turnColor());
    request.position = Snapshot();
    request.seed = rnd.Next64();
    request.waitingTime = waitingTimeMainThread_;
    request.isTutorial = isTutorialStageMainThread_;
    return request;
}

AI::SearchOutcome AI::RunSearch(const SearchRequest& request, const search::Evaluation& evaluation,
                                uint64_t excludedKinds) {
    search::Searcher searcher(evaluation, excludedKinds);
    search::SearchPosition position = request.position;
    Random random(request.seed);
    search::SearchResult found = searcher.SearchBestMoves(
        position, request.side, std::clamp(request.depth, 0, search::kMaxSearchDepth), random);
    return SearchOutcome{found.score, std::move(found.bestMoves), searcher.leaves()};
}

void AI::FinishSearch(const SearchRequest& request, const SearchOutcome& outcome) {
    // Step 4. The score of every search is kept, so the draw logic sees one per search.
    moveScores[request.moveNumber] = outcome.score;
    if (request.generation != searchGeneration_)
        return;  // a newer search took over: it alone offers a draw and sends
    positionEvaluated_ = static_cast<int>(outcome.leaves);
    if (outcome.bestMoves.empty()) {
        log::Debug("AI: no legal move");
        return;
    }
    // Step 5. Ties are broken at random.
    const search::Move choice = outcome.bestMoves[static_cast<size_t>(
        rnd.Range(0, static_cast<int>(outcome.bestMoves.size())))];

    // Step 6. The draw offer.
    const DateTime now = Now();
    if (SameScoresInLastTenMoves() > 4 &&
        now.unixMicros - lastDrawOffer.unixMicros > kDrawOfferIntervalMicros && !IsTutorial()) {
        lastDrawOffer = now;
        match_->ShowDrawOffer();
    }

    // Step 7. The pause: the whole answer takes about the thinking time, however long the
    // search took (tutorial games answer at once).
    if (!isTest) {
        const int spent = static_cast<int>(std::floor(scheduler_.Now() - request.startTime));
        const int remaining = request.waitingTime - spent;
        if (remaining > 0 && !request.isTutorial) {
            const int generation = request.generation;
            routines_.Add(scheduler_.After(
                remaining, [this, generation, choice] { SendMove(generation, choice); }));
            return;
        }
    }
    SendMove(request.generation, choice);
}

void AI::SendMove(int generation, search::Move move) {
    if (generation != searchGeneration_)
        return;
    if (!isCanContinue || myGameColor_ != match_->turnColor() || match_->isGameEnded())
        return;
    const MultiplayerMode mode = gameData_.gamePlayParameters.multiplayerMode;
    if (mode == MultiplayerMode::GlobalvsAI || mode == MultiplayerMode::GlobalClient)
        match_->SetTurnColor(match_->playerGameColor());
    match_->MakeServerMove({{search::RowOf(move.from), search::ColumnOf(move.from)},
                            {search::RowOf(move.to), search::ColumnOf(move.to)},
                            0});
}

void AI::DoRandomMove(GameColor _turnColor) {
    if (!board_ || !match_)
        return;
    const std::vector<Move> moves = GenerateLegalMoves(_turnColor);
    if (moves.empty())
        return;
    const Move& move = moves[static_cast<size_t>(rnd.Range(0, static_cast<int>(moves.size())))];
    if (_turnColor == myGameColor_ || match_->isGameEnded())
        return;
    match_->MakeServerMove({move.startPlace->address(), move.targetPlace->address(), 0});
}

int AI::SameScoresInLastTenMoves() const {
    const int n = static_cast<int>(moveScores.size());
    const auto last = moveScores.find(n - 1);
    if (last == moveScores.end())
        return 0;
    int count = 0;
    for (int key = n > 10 ? n - 10 : 1; key <= n - 1; ++key) {
        const auto it = moveScores.find(key);
        if (it != moveScores.end() && it->second == last->second)
            ++count;
    }
    return count;
}

bool AI::IsAgreeWithDraw() const {
    if (moveNumber < 10)
        return false;
    if (SameScoresInLastTenMoves() > 2)
        return true;
    const auto last = moveScores.find(static_cast<int>(moveScores.size()) - 1);
    return last != moveScores.end() && last->second < -20;
}

}  // namespace chess
