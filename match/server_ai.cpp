#include "match/server_ai.h"

namespace chess {

ServerAI::ServerAI(GameData& gameData, Scheduler& scheduler, uint64_t seed, bool thinkingPause)
    : gameData_(gameData), thinkingPause_(thinkingPause), ai_(gameData, scheduler, tasks_, seed) {}

std::vector<PieceType> ServerAI::Squad(const std::vector<PieceType>& stock) {
    return ai_.AISquad(stock);
}

int ServerAI::SquadPower(const std::vector<PieceType>& squad) const {
    return ai_.SquadPower(squad);
}

void ServerAI::Start(Board& board, AIMatch& match, int playerRate) {
    // The AI draws its rating from the player's and caps it by the server's rateLimit; a
    // match server never plays a tutorial stage.
    gameData_.userData.rate = playerRate;
    gameData_.mainData.tutorialStage = TutorialStage::TutorialPassed;
    ai_.Initialize(board, match);
    ai_.AIRate();
}

void ServerAI::Move() {
    if (thinkingPause_)
        ai_.DoAIMoveLikeHuman();
    else
        ai_.DoAIBestMoveWithAsync(true);
}

}  // namespace chess
