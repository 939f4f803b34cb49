// The AI's side played by the server: the AI starts with the board, is asked once per turn of
// its side, and its moves, draw offers and answers to the player's offers take effect here,
// on the server's board, rather than coming from the player's client.
#include "match/game_manager.h"
#include "match/server_ai.h"
#include "platform/log/log.h"

namespace chess {

namespace {

// The app's screen answers an offer the AI takes after a whole number of seconds from 2 to 4.
constexpr int kDrawAnswerMinSeconds = 2;
constexpr int kDrawAnswerMaxSeconds = 4;

GameColor Other(GameColor color) {
    return color == GameColor::White ? GameColor::Black : GameColor::White;
}

}  // namespace

GameColor GameManager::ServerAIMatch::playerGameColor() const {
    return Other(manager_.AIColor_);
}

int GameManager::ServerAIMatch::opponentReserveTimeForAI() const {
    return manager_.AIColor_ == GameColor::White ? manager_.whiteReserveTime_
                                                 : manager_.blackReserveTime_;
}

void GameManager::StartServerAI() {
    if (!serverAI_ || !vsAI_ || !isBoardStarted_ || tutorialStage_ != TutorialStage::TutorialPassed)
        return;
    const std::vector<MatchPlayer*> players = host_.Players();
    if (players.empty())
        return;
    aiAskedAtMove_ = -1;
    isAIDrawOffered_ = false;
    serverAI_->Start(board_, aiMatch_, players[0]->gameEndPlayerInfo.rate);
}

void GameManager::AskServerAIForMove() {
    // One search per turn of the AI, however often a client asks for it.
    if (aiAskedAtMove_ == moveNumber_)
        return;
    aiAskedAtMove_ = moveNumber_;
    serverAI_->Move();
}

void GameManager::MakeAIMove(const BoardMove& move) {
    if (isGameEnded_ || turnColor_ != AIColor_ || !isBoardStarted_) {
        log::Debug("The server's AI move is dropped: it is not the AI's turn");
        return;
    }
    if (!board_.IsLegalMove(AIColor_, move.start, move.target)) {
        log::Debug("Error: the server's AI chose a move that is not legal");
        return;
    }
    ApplyMove(move);
    // The player's client would have to report its own defeat; the server sees it itself.
    const GameColor player = Other(AIColor_);
    if (boardLostColor_ == player)
        GameEndOnServer(player, GameEndReason::KingIsDefeated, serverAI_->PositionValueForWhite());
}

void GameManager::OfferDrawFromAI() {
    if (isGameEnded_)
        return;
    isAIDrawOffered_ = true;
    host_.OfferDrawObserver();
}

bool GameManager::AnswerDrawOfferWithServerAI() {
    if (!serverAI_ || !vsAI_ || !serverAI_->IsAgreeWithDraw())
        return false;
    const int seconds = rnd_.Range(kDrawAnswerMinSeconds, kDrawAnswerMaxSeconds + 1);
    routines_.Add(scheduler_.After(seconds, [this] {
        GameEndOnServer(GameColor::Neither, GameEndReason::Draw,
                        serverAI_->PositionValueForWhite());
    }));
    return true;
}

}  // namespace chess
