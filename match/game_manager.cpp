// Match start, colours and turns.
#include "match/game_manager.h"

#include <chrono>

#include "match/player.h"
#include "match/server_ai.h"
#include "platform/log/log.h"

namespace chess {

namespace {

// After every move a reserve below kReserveRefillBelow seconds is set to kReserveRefillFloor.
constexpr int kReserveRefillBelow = 3;
constexpr int kReserveRefillFloor = 2;

int64_t SystemMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

GameManager::GameManager(const GameData& gameData, Scheduler& scheduler, GameManagerHost& host,
                         MatchBackend* backend, int _mainTime, int _reserveTime,
                         std::function<int64_t()> wallClockMicros)
    : mainTime_(_mainTime),
      reserveTime_(_reserveTime),
      gameData_(gameData),
      scheduler_(scheduler),
      host_(host),
      backend_(backend),
      wallClockMicros_(wallClockMicros ? std::move(wallClockMicros) : SystemMicros),
      board_(gameData, Board::kNoTapsSeed) {
    // The never-connected timer: a server nobody joined frees itself.
    routines_.Add(scheduler_.After(kNeverConnectedSeconds, [this] {
        if (!sessionID_)
            GameEndOnServer(GameColor::Neither, GameEndReason::Draw, kNeverConnectedPositionValue);
    }));
}

GameManager::~GameManager() {
    postEndGame_.Stop();
}

void GameManager::OnNewPlayerConnected() {
    // One match per server: a player who comes after the end starts nothing.
    if (isGameEnded_) {
        log::Debug("OnNewPlayerConnected refused: the match has ended");
        return;
    }
    log::Debug("OnNewPlayerConnected");
    routines_.Add(scheduler_.After(kMatchTimerSeconds, [this] {
        GameEndOnServer(GameColor::Neither, GameEndReason::Draw, kMatchTimerPositionValue);
    }));
    const std::vector<MatchPlayer*> players = host_.Players();
    if (players.empty())
        return;
    MatchPlayer& first = *players[0];
    sessionID_ = first.sessionID;
    rateLimit_ = first.rateLimit;

    if (players.size() == 2) {
        MatchPlayer& second = *players[1];
        vsAI_ = false;
        isFirstPlayerSynced_ = false;
        vsFriend_ = first.vsFriend;
        // The weaker squad has the first move; on equal power the second object plays White.
        MatchPlayer& white = first.squadPower < second.squadPower ? first : second;
        MatchPlayer& black = &white == &first ? second : first;
        white.gameColor = GameColor::White;
        black.gameColor = GameColor::Black;
        whiteSquad_ = white.squad;
        blackSquad_ = black.squad;
        for (MatchPlayer* player : {&first, &second})
            host_.InitializeInitInfoOnObserver(*player, player->gameColor, player->playerName,
                                               player->gameEndPlayerInfo.rate,
                                               TutorialStage::TutorialPassed, false);
        whiteGameEndPlayerInfo_ = white.gameEndPlayerInfo;
        blackGameEndPlayerInfo_ = black.gameEndPlayerInfo;
        if (first.tutorialStage == TutorialStage::TutorialPassed)
            for (MatchPlayer* player : {&white, &black})
                IssueSeat(*player);
    }

    if (first.tutorialStage != TutorialStage::TutorialPassed) {
        TutorialInit(first.tutorialStage);
        return;
    }
    if (first.vsAI) {
        // Where the server plays the AI, it also builds the AI's squad and weighs both.
        if (serverAI_) {
            first.AIsquad = serverAI_->Squad(first.stock);
            first.AIsquadPower = serverAI_->SquadPower(first.AIsquad);
            first.squadPower = serverAI_->SquadPower(first.squad);
        }
        if (first.squadPower < first.AIsquadPower) {
            first.gameColor = GameColor::White;
            AIColor_ = GameColor::Black;
            whiteSquad_ = first.squad;
            blackSquad_ = first.AIsquad;
        } else {
            first.gameColor = GameColor::Black;
            AIColor_ = GameColor::White;
            whiteSquad_ = first.AIsquad;
            blackSquad_ = first.squad;
        }
        // The AI is rated as an exact equal of the player.
        whiteGameEndPlayerInfo_ = first.gameEndPlayerInfo;
        blackGameEndPlayerInfo_ = first.gameEndPlayerInfo;
        vsAI_ = true;
        isFirstPlayerSynced_ = true;
        host_.InitializeInitInfoOnObserver(first, first.gameColor, first.playerName,
                                           first.gameEndPlayerInfo.rate,
                                           TutorialStage::TutorialPassed, true);
        if (serverAI_)
            IssueSeat(first);
    }
}

void GameManager::TutorialInit(TutorialStage _tutorialStage) {
    log::Debug("Tutorial stage");
    const std::vector<MatchPlayer*> players = host_.Players();
    if (!players.empty())
        players[0]->gameColor = GameColor::White;
    tutorialStage_ = _tutorialStage;
    // The AI plays Black on every tutorial board; the clock of the full board charges a loss
    // on time to the player's side through it.
    AIColor_ = GameColor::Black;
    // Each stage is a new board of the same match, asked for once more.
    boardRequestedBy_.clear();
    vsAI_ = true;
    isFirstPlayerSynced_ = true;
    turnColor_ = GameColor::White;
    whiteSquad_.clear();
    blackSquad_.clear();
    const TutorialStageParameters* stage =
        gameData_.allTutorialStagesParameters.allTutorialStagesParameters.get(_tutorialStage);
    if (stage && stage->playerSquad) {
        whiteSquad_ = Player::SquadAsList(*stage->playerSquad);
        if (stage->aiSquad)
            blackSquad_ = Player::SquadAsList(*stage->aiSquad);
    }
    host_.StartBoardGeneratingServerCall();
}

void GameManager::StartBoardGenerating(net::ConnectionId sender) {
    MatchPlayer* player = FindSender(sender);
    if (!player)
        return Refuse("StartBoardGenerating", sender, "not a player of this match");
    if (player->gameColor == GameColor::Neither)
        return Refuse("StartBoardGenerating", sender, "the colours are not fixed yet");
    if (!boardRequestedBy_.insert(sender).second)
        return Refuse("StartBoardGenerating", sender, "already sent by this player");
    if (!isFirstPlayerSynced_) {
        isFirstPlayerSynced_ = true;
        return;
    }
    // The stage of this board: the player's stage at the start, then each stage the tutorial
    // moves on to (TutorialInit), while the player object keeps the stage it announced.
    const TutorialStage stage = tutorialStage_;
    const auto& formats = gameData_.allBoardFormatParameters.boardFormatParameters;
    if (stage == TutorialStage::TutorialPassed || stage == TutorialStage::Stage8x8) {
        boardFormat_ = BoardFormat::_8x8;
        const BoardFormatParameters* format = formats.get(BoardFormat::_8x8);
        const BoardFormatParameters size = format ? *format : BoardFormatParameters{};
        whiteReserveTime_ = blackReserveTime_ = reserveTime_;
        whiteMainTime_ = blackMainTime_ = mainTime_;
        StartTimeManagement();
        StartBoard(whiteSquad_, blackSquad_, size.boardNumbersCount, size.boardSymbolsCount);
        return;
    }
    const TutorialStageParameters* parameters =
        gameData_.allTutorialStagesParameters.allTutorialStagesParameters.get(stage);
    const BoardFormat format = parameters ? parameters->boardFormat : BoardFormat::_8x8;
    const BoardFormatParameters* size = formats.get(format);
    const BoardFormatParameters counts = size ? *size : BoardFormatParameters{};
    StartBoard(whiteSquad_, blackSquad_, counts.boardNumbersCount, counts.boardSymbolsCount);
}

void GameManager::StartBoard(const std::vector<PieceType>& white,
                             const std::vector<PieceType>& black, int rows, int columns) {
    // Our own copy first, so that the first move of the AI already finds it.
    boardLostColor_ = GameColor::Neither;
    drawOffers_.clear();
    moves_.clear();
    if (board_.BothPlayersConnected(white, black, rows, columns, GameColor::White)) {
        isBoardStarted_ = true;
        board_.SetTurnColor(turnColor_);
    } else {
        log::Debug("Error: the server's board could not be set up");
    }
    turnStartedAt_ = scheduler_.Now();
    StartServerAI();
    host_.BothPlayersConnected(white, black, rows, columns);
}

void GameManager::CheckAIForMoveRpc(net::ConnectionId sender) {
    if (!FindSender(sender))
        return Refuse("CheckAIForMoveRpc", sender, "not a player of this match");
    CheckAIForMove();
}

void GameManager::CheckAIForMove() {
    if (!vsAI_ || turnColor_ == GameColor::Neither)
        return;
    const std::vector<MatchPlayer*> players = host_.Players();
    if (players.empty() || players[0]->gameColor == turnColor_)
        return;
    if (serverAI_)
        return AskServerAIForMove();
    host_.DoAIMoveLikeHuman();
}

void GameManager::MakeServerMove(net::ConnectionId sender, const BoardMove& move) {
    if (auto reason = CheckMove(sender, move))
        return Refuse("MakeServerMove", sender, *reason);
    ApplyMove(move);
}

void GameManager::ApplyMove(const BoardMove& move) {
    const MoveResult result = board_.MakeMove(move);
    if (result.lostColor != GameColor::Neither && boardLostColor_ == GameColor::Neither)
        boardLostColor_ = result.lostColor;
    RelayMove(move);
}

void GameManager::RelayMove(const BoardMove& move) {
    // 1. The side to move flips (after the end, from Neither to White).
    turnColor_ = turnColor_ == GameColor::White ? GameColor::Black : GameColor::White;
    board_.SetTurnColor(turnColor_);
    // 2. Every client plays the move (or, the mover, acknowledges it).
    moves_.push_back(move);
    host_.MakeObserverMove(turnColor_, move);
    ++figures_.movesRelayed;
    // 3. Refill: both main clocks restart, every reserve holds at least 2 seconds.
    whiteMainTime_ = blackMainTime_ = mainTime_;
    for (int* reserve : {&whiteReserveTime_, &blackReserveTime_})
        if (*reserve < kReserveRefillBelow)
            *reserve = kReserveRefillFloor;
    turnStartedAt_ = scheduler_.Now();
    // 4., 5.
    ++moveNumber_;
    CheckAIForMove();
}

}  // namespace chess
