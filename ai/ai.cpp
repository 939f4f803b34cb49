/*
 * Sets up the opponent and decides how strongly it plays. Initialize attaches a board and a match,
 * and AIRate stores the rate, the limit and the depth range that ChoosenDepth later reads. Name,
 * squad, rate and depth share the one generator rnd, so with a fixed seed the order of calls
 * changes the results.
 */
#include "ai/ai.h"

#include <chrono>

#include "ai/name.h"
#include "ai/squad.h"
#include "platform/log/log.h"

namespace chess {

namespace {

DateTime SystemNow() {
    using namespace std::chrono;
    return DateTime{duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()};
}

}  // namespace

AI::AI(GameData& gameData, Scheduler& scheduler, TaskPool& tasks, uint64_t seed,
       std::function<DateTime()> now)
    : rnd(seed),
      gameData_(gameData),
      scheduler_(scheduler),
      tasks_(tasks),
      now_(now ? std::move(now) : SystemNow),
      self_(std::make_shared<AI*>(this)) {
    standartStock_ = gameData.aiStandardStock;
}

// A search callback that still gets hold of the shared pointer finds null in it and returns
// without touching the object.
AI::~AI() {
    *self_ = nullptr;
}

DateTime AI::Now() const {
    return now_();
}

bool AI::IsTutorial() const {
    return gameData_.mainData.tutorialStage != TutorialStage::TutorialPassed;
}

// Keeps pointers, not copies, so board and match must outlive their use here.
void AI::Initialize(Board& board, AIMatch& match) {
    moveNumber = 0;
    board_ = &board;
    match_ = &match;
    myGameColor_ = match.playerGameColor() == GameColor::White ? GameColor::Black : GameColor::White;
    isCanContinue = true;
    isTest = gameData_.userData.isTest;
}

std::string AI::AIName() {
    return DrawAIName(gameData_.aiNames, rnd);
}

std::vector<PieceType> AI::AISquad(const std::vector<PieceType>& stock) {
    if (isCustomSquad_)
        return customSquad_;
    const AISquadInputs inputs{gameData_.allPieceTypeParameters, standartStock_, piecesNotForAI,
                               TickSeed16};
    return BuildAISquad(inputs, stock, rnd).squad;
}

int AI::SquadPower(const std::vector<PieceType>& squad) const {
    return chess::SquadPower(gameData_.allPieceTypeParameters, squad);
}

int AI::AIRate() {
    const int rate = DrawAIRate(IsTutorial(), gameData_.userData.rate, rnd);
    rateLimit = gameData_.gamePlayParameters.rateLimit;
    // The depth range follows the capped rate, not the drawn one.
    AIrate = CapAIRate(rate, rateLimit);
    const DepthBand band = DepthBandForRate(AIrate);
    minDepth = band.minDepth;
    maxDepth = band.maxDepth;
    return AIrate;
}

int AI::ChoosenDepth() {
    // With the default fields 0 >= 0 holds, so before AIRate has run the answer is maxDepth, 1.
    if (AIrate >= rateLimit)
        return maxDepth;
    const GameColor side = match_ ? match_->turnColor() : myGameColor_;
    const int queen = PieceValue(gameData_.allPieceTypeParameters, PieceType::Queen);
    return ChooseDepth(AIrate, rateLimit, DepthBand{minDepth, maxDepth}, PositionValue(side), queen,
                       rnd);
}

}  // namespace chess
