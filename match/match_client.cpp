#include "match/match_client.h"

#include "board/position_text.h"
#include "platform/log/log.h"

namespace chess {

namespace gm = wire::game_manager;

MatchClient::MatchClient(const GameData& gameData, Scheduler& scheduler,
                         wire::SceneEndpoints endpoints, MatchClientOptions options)
    : scheduler_(scheduler),
      endpoints_(endpoints),
      options_(options),
      board_(gameData),
      rnd_(options.seed) {
    board_.SetMatchLink(this);
    board_.SetRandomSeed(options.seed);
    endpoints_.board.On<wire::board::BothPlayersConnected>(
        [this](const std::vector<PieceType>& w, const std::vector<PieceType>& b, int32_t rows,
               int32_t columns) { OnBothPlayersConnected(w, b, rows, columns); });
    endpoints_.board.On<wire::board::MakeObserverMove>(
        [this](GameColor turn, int32_t sr, int32_t sc, int32_t tr, int32_t tc, int32_t random) {
            OnMakeObserverMove(turn, sr, sc, tr, tc, random);
        });
    endpoints_.ai.On<wire::ai::DoRandomMove>([this](GameColor color) {
        if (color != playerColor_ || result_)
            return;
        ++randomMoveRequests_;
        log::Debug("Random move requested");
        if (!options_.isStopMoving)
            PlayMove(color, true);
    });
    endpoints_.ai.On<wire::ai::DoAIMoveLikeHuman>([this] {
        if (!options_.vsAI || options_.isStopMoving || result_ || !isBoardReady_)
            return;
        if (options_.ai)
            options_.ai->DoAIMoveLikeHuman();
        else
            PlayMove(Opponent(), true);
    });
    endpoints_.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
        [this](int32_t, int32_t whiteReserve, int32_t, int32_t blackReserve) {
            aiReserveTime_ = Opponent() == GameColor::White ? whiteReserve : blackReserve;
            ownReserveTime_ = Opponent() == GameColor::White ? blackReserve : whiteReserve;
        });
    endpoints_.sceneManager.On<wire::scene_manager::GameEnd>(
        [this](GameColor lose, GameEndReason reason, const GameEndPlayerInfo& white,
               const GameEndPlayerInfo& black) {
            if (result_)
                return;
            result_ = MatchResult{lose, reason, white, black};
            routines_.StopAll();
            log::Debug("GameEnd " + std::string(ToName(lose)) + " " + std::string(ToName(reason)));
            if (onGameEnd)
                onGameEnd(*result_);
        });
}

MatchClient::~MatchClient() {
    board_.SetMatchLink(nullptr);
}

void MatchClient::OnBothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                                         const std::vector<PieceType>& blackSquad, int rows,
                                         int columns) {
    const GameColor view = playerColor_ == GameColor::Neither ? GameColor::White : playerColor_;
    if (!board_.BothPlayersConnected(whiteSquad, blackSquad, rows, columns, view))
        return;
    board_.SetTurnColor(GameColor::White);
    isBoardReady_ = true;
    if (options_.vsAI && options_.ai) {
        options_.ai->Initialize(board_, *this);
        options_.ai->isTest = true;  // no human-like pause in a headless client
        options_.ai->AIRate();
    }
    if (options_.ownAI) {
        options_.ownAI->Initialize(board_, ownSide_);
        options_.ownAI->AIRate();
        if (options_.ownAIDepth > 0)
            options_.ownAI->minDepth = options_.ownAI->maxDepth = options_.ownAIDepth;
    }
    endpoints_.gameManager.Send<gm::CheckAIForMoveRpc>();
    ScheduleMove();
}

void MatchClient::OnMakeObserverMove(GameColor turnColor, int sr, int sc, int tr, int tc,
                                     int random) {
    isAwaitingEcho_ = false;
    ++movesSeen_;
    LogMove(sr, sc, tr, tc, random);
    board_.MakeObserverMove(turnColor, sr, sc, tr, tc, random);
    CheckTwoPieces();
    ScheduleMove();
}

void MatchClient::LogMove(int sr, int sc, int tr, int tc, int random) {
    const Place* start = board_.FindPlace(sr, sc);
    const GameColor mover = start && start->piece ? start->piece->gameColor : GameColor::Neither;
    log::Debug("move " + std::string(ToName(mover)) + " " + std::to_string(sr) + " " +
               std::to_string(sc) + " " + std::to_string(tr) + " " + std::to_string(tc) + " " +
               std::to_string(random));
}

void MatchClient::ScheduleMove() {
    if (!isBoardReady_ || result_ || options_.isStopMoving || isAwaitingEcho_ || isFailed_ ||
        board_.turnColor() != playerColor_ || playerColor_ == GameColor::Neither)
        return;
    routines_.Add(scheduler_.After(options_.moveDelaySeconds, [this] {
        if (!result_ && !isAwaitingEcho_ && board_.turnColor() == playerColor_)
            PlayMove(playerColor_, false);
    }));
}

std::optional<MatchClient::Choice> MatchClient::ChooseMove(GameColor side) {
    std::vector<Choice> kingCaptures, captures, quiet;
    for (Place& place : board_.Places()) {
        Piece* piece = place.piece;
        if (!piece || piece->gameColor != side)
            continue;
        for (Place* target : piece->GetLegalPlacesToMove(place)) {
            const Choice c{place.positionNumber, place.positionSymbol, target->positionNumber,
                           target->positionSymbol};
            const Piece* taken = target->piece;
            if (taken && taken->gameColor != side &&
                (taken->pieceType == PieceType::King || taken->pieceType == PieceType::ExtraKing))
                kingCaptures.push_back(c);
            else if (taken && taken->gameColor != side)
                captures.push_back(c);
            else
                quiet.push_back(c);
        }
    }
    for (const auto* list : {&kingCaptures, &captures, &quiet})
        if (!list->empty())
            return (*list)[static_cast<size_t>(rnd_.Range(0, static_cast<int>(list->size())))];
    return std::nullopt;
}

std::optional<MatchClient::Choice> MatchClient::ScriptedChoice(GameColor side,
                                                               int& randomParameter) {
    const ScriptedMove& move = options_.script[scriptNext_++];
    if (!board_.IsLegalMove(side, move.sr, move.sc, move.tr, move.tc)) {
        isFailed_ = true;
        log::Debug("Script line " + std::to_string(move.line) + ": " +
                   FormatPlace(move.sr, move.sc) + " -> " + FormatPlace(move.tr, move.tc) +
                   " is not a legal move for " + std::string(ToName(side)) + " on this board");
        return std::nullopt;
    }
    randomParameter = move.randomParameter.value_or(rnd_.Range(0, 100));
    if (scriptNext_ == options_.script.size())
        log::Debug("Script done: random moves from here");
    return Choice{move.sr, move.sc, move.tr, move.tc};
}

void MatchClient::PlayMove(GameColor side, bool isAutomatic) {
    if (isAwaitingEcho_ || WantsToQuit() || isFailed_)
        return;
    SendCheatBeforeMove(side);
    if (!isAutomatic && options_.ownAI) {
        // The search sends its move through ownSide_ when it is back. A search still running
        // from an earlier turn (answered by the server's random-move request) is left to lapse:
        // only the newest one sends.
        options_.ownAI->DoAIBestMoveWithAsync(true);
        return;
    }
    if (!isAutomatic && scriptNext_ < options_.script.size()) {
        int randomParameter = 0;
        if (const std::optional<Choice> scripted = ScriptedChoice(side, randomParameter))
            SendOwnMove(*scripted, randomParameter);
        return;
    }
    const std::optional<Choice> choice = ChooseMove(side);
    if (!choice) {
        log::Debug("No legal move");
        return;
    }
    SendOwnMove(*choice, isAutomatic ? 0 : rnd_.Range(0, 100));
    if (options_.cheat == MatchCheat::OutOfTurn && !isCheatSent_) {
        // A second move at once, before the other side has moved.
        isCheatSent_ = true;
        if (const std::optional<Choice> again = ChooseMove(side))
            endpoints_.gameManager.Send<gm::MakeServerMove>(again->sr, again->sc, again->tr,
                                                            again->tc, 0);
        log::Debug("Cheat sent: outofturn");
    }
}

void MatchClient::SendOwnMove(Choice choice, int randomParameter) {
    // A search that comes back after the server's random-move request was answered is late.
    if (isAwaitingEcho_ || result_)
        return;
    isAwaitingEcho_ = true;
    ++ownMoves_;
    // The move is played here when the server relays it (the board only skips the echo of a
    // move it played itself), so a refused move leaves this board as the server's.
    endpoints_.gameManager.Send<gm::MakeServerMove>(choice.sr, choice.sc, choice.tr, choice.tc,
                                                    randomParameter);
}

void MatchClient::SendCheatBeforeMove(GameColor side) {
    if (isCheatSent_ || options_.cheat == MatchCheat::None ||
        options_.cheat == MatchCheat::OutOfTurn)
        return;
    isCheatSent_ = true;
    const GameColor other = side == GameColor::White ? GameColor::Black : GameColor::White;
    switch (options_.cheat) {
        case MatchCheat::Illegal: {
            // A piece of this side to a place it cannot reach: its own King's place.
            for (Place& place : board_.Places()) {
                if (!place.piece || place.piece->gameColor != side ||
                    place.piece->pieceType == PieceType::King)
                    continue;
                for (Place& king : board_.Places())
                    if (king.piece && king.piece->gameColor == side &&
                        king.piece->pieceType == PieceType::King) {
                        endpoints_.gameManager.Send<gm::MakeServerMove>(
                            place.positionNumber, place.positionSymbol, king.positionNumber,
                            king.positionSymbol, 0);
                        log::Debug("Cheat sent: illegal");
                        return;
                    }
            }
            return;
        }
        case MatchCheat::FalseClaim:
            endpoints_.gameManager.Send<gm::GameEnd>(other, GameEndReason::KingIsDefeated, 0);
            log::Debug("Cheat sent: falseclaim");
            return;
        case MatchCheat::ResignOther:
            endpoints_.gameManager.Send<gm::GameEnd>(other, GameEndReason::Resign, 0);
            log::Debug("Cheat sent: resignother");
            return;
        case MatchCheat::None:
        case MatchCheat::OutOfTurn:
            return;
    }
}

void MatchClient::MakeServerMove(int startPlacePositionNumber, int startPlacePositionSymbol,
                                 int targetPlacePositionNumber, int targetPlacePositionSymbol,
                                 int randomParameter) {
    endpoints_.gameManager.Send<gm::MakeServerMove>(
        startPlacePositionNumber, startPlacePositionSymbol, targetPlacePositionNumber,
        targetPlacePositionSymbol, randomParameter);
}

void MatchClient::ShowDrawOffer() {
    log::Debug("The AI offers a draw; played on");
}

void MatchClient::OnSideLost(GameColor looseColor) {
    if (isEndSent_ || options_.isStopMoving)
        return;
    isEndSent_ = true;
    endpoints_.gameManager.Send<gm::GameEnd>(looseColor, GameEndReason::KingIsDefeated, 0);
}

void MatchClient::CheckTwoPieces() {
    if (isEndSent_ || options_.isStopMoving || result_)
        return;
    int pieces = 0;
    for (const Place& place : board_.Places())
        pieces += place.piece != nullptr;
    if (pieces == 2) {
        isEndSent_ = true;
        endpoints_.gameManager.Send<gm::GameEnd>(GameColor::Neither, GameEndReason::Draw, 0);
    }
}

}  // namespace chess
