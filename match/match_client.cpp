/*
 * Plays one side of a match from the server's calls: the handlers set up in the constructor feed a
 * local board, and each relayed move can schedule the next own one. An own move goes through
 * PlayMove, SendOwnMove and SendServerMove, and reaches the board only when its relay arrives in
 * OnMakeObserverMove. Until then isAwaitingEcho_ holds back the next turn. A move is scheduled
 * only once the board is built, at the start or by a resume, and the side is known. The server's
 * GameEnd fills result_, after which no own move is sent.
 */
#include "match/match_client.h"

#include "board/position_text.h"
#include "match/resume_receiver.h"
#include "platform/log/log.h"

namespace chess {

namespace gm = wire::game_manager;

// The handlers capture this client, so it must stay alive as long as the endpoints can deliver
// calls to it.
MatchClient::MatchClient(const GameData& gameData, Scheduler& scheduler,
                         wire::SceneEndpoints endpoints, MatchClientOptions options)
    : scheduler_(scheduler),
      endpoints_(endpoints),
      options_(options),
      board_(gameData, options.seed),
      rnd_(options.seed) {
    board_.SetMatchLink(this);
    endpoints_.board.On<wire::board::BothPlayersConnected>(
        [this](const std::vector<PieceType>& w, const std::vector<PieceType>& b, int32_t rows,
               int32_t columns) { OnBothPlayersConnected(w, b, rows, columns); });
    endpoints_.board.On<wire::board::MakeObserverMove>(
        [this](GameColor turn, int32_t sr, int32_t sc, int32_t tr, int32_t tc, int32_t random) {
            OnMakeObserverMove(turn, {{sr, sc}, {tr, tc}, random});
        });
    endpoints_.ai.On<wire::ai::DoRandomMove>([this](GameColor color) {
        // The request is counted even for a client that never moves, so randomMoveRequests() still
        // shows what the server asked. The automatic flag passes over the script and the own AI
        // and leaves randomParameter at 0.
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
        // A given AI sends its move through MakeServerMove. Without one the move takes the path of
        // an own move, so it also waits for its relay and counts in ownMoves_.
        if (options_.ai)
            options_.ai->DoAIMoveLikeHuman();
        else
            PlayMove(Opponent(), true);
    });
    endpoints_.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
        [this](int32_t, int32_t whiteReserve, int32_t, int32_t blackReserve) {
            // Each search gets the reserve clock of the side it plays. For a White player,
            // blackReserve goes to aiReserveTime_ and whiteReserve to ownReserveTime_.
            aiReserveTime_ = Opponent() == GameColor::White ? whiteReserve : blackReserve;
            ownReserveTime_ = Opponent() == GameColor::White ? blackReserve : whiteReserve;
        });
    namespace sm = wire::scene_manager;
    ReceiveResumes(endpoints_.sceneManager,
                   [this](const MatchResume& resume) { OnResumeMatch(resume); });
    endpoints_.sceneManager.On<sm::PlayerAwayObserver>([this](GameColor color, int32_t) {
        // The set makes a repeated away call for the same side log once, and a back call without
        // an earlier away call log nothing.
        if (awayColors_.insert(color).second)
            log::Debug("player away " + std::string(ToName(color)));
    });
    endpoints_.sceneManager.On<sm::PlayerBackObserver>([this](GameColor color) {
        if (awayColors_.erase(color) > 0)
            log::Debug("player back " + std::string(ToName(color)));
    });
    endpoints_.sceneManager.On<wire::scene_manager::GameEnd>(
        [this](GameColor lose, GameEndReason reason, const GameEndPlayerInfo& white,
               const GameEndPlayerInfo& black) {
            // The first result stands. It is stored before onGameEnd runs, so the callback already
            // finds it through result(), and stopping the routines drops a move still waiting for
            // its delay.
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
    // The board holds a pointer to this client as its link; it is cleared while all members still
    // exist.
    board_.SetMatchLink(nullptr);
}

void MatchClient::OnBothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                                         const std::vector<PieceType>& blackSquad, int rows,
                                         int columns) {
    const GameColor view = playerColor_ == GameColor::Neither ? GameColor::White : playerColor_;
    // When the board cannot be built, isBoardReady_ is left as it was and no move is scheduled
    // from here.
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
        // ownSide_ swaps the roles: it names the opponent as the player, so the search treats this
        // client's side as the AI's.
        options_.ownAI->Initialize(board_, ownSide_);
        options_.ownAI->AIRate();
        // Equal bounds leave one depth: ownAIDepth 3 sets both minDepth and maxDepth to 3.
        if (options_.ownAIDepth > 0)
            options_.ownAI->minDepth = options_.ownAI->maxDepth = options_.ownAIDepth;
    }
    // Must come after isBoardReady_ is set, since a DoAIMoveLikeHuman that arrives earlier is
    // dropped.
    endpoints_.gameManager.Send<gm::CheckAIForMoveRpc>();
    ScheduleMove();
}

void MatchClient::OnResumeMatch(const MatchResume& resume) {
    // 1. A fresh board from the squads, then every move in order, as the server relayed them.
    const GameColor view = playerColor_ == GameColor::Neither ? GameColor::White : playerColor_;
    // While this is set OnSideLost sends nothing, so a King that falls in the replayed moves is
    // not reported as a new end.
    isReplaying_ = true;
    const bool built =
        board_.BothPlayersConnected(resume.whiteSquad, resume.blackSquad, resume.boardNumbersCount,
                                    resume.boardSymbolsCount, view);
    GameColor turn = GameColor::White;
    for (size_t i = 0; built && i < resume.moves.size(); ++i) {
        // Only moves missed while away are logged: with movesSeen_ at 10 and 12 moves in the
        // resume, those at index 10 and 11 are. The log line must precede MakeMove, because it
        // reads the mover from the start place.
        if (static_cast<int>(i) >= movesSeen_)
            LogMove(resume.moves[i]);
        board_.SetTurnColor(turn);
        board_.MakeMove(resume.moves[i]);
        turn = turn == GameColor::White ? GameColor::Black : GameColor::White;
    }
    isReplaying_ = false;
    if (!built) {
        log::Debug("Error: the resumed board could not be built");
        return;
    }
    // 2. The side to move, the clocks, and the play from here.
    board_.SetTurnColor(resume.turnColor);
    board_.input().ForgetMoveDone();
    movesSeen_ = static_cast<int>(resume.moves.size());
    isBoardReady_ = true;
    // A move sent before the connection was lost is either among the resumed moves or never
    // counted, so its relay is no longer awaited. Left set, this flag would block ScheduleMove.
    isAwaitingEcho_ = false;
    aiReserveTime_ =
        Opponent() == GameColor::White ? resume.whiteReserveTime : resume.blackReserveTime;
    ownReserveTime_ =
        Opponent() == GameColor::White ? resume.blackReserveTime : resume.whiteReserveTime;
    if (options_.ownAI)
        options_.ownAI->Initialize(board_, ownSide_);
    log::Debug("resumed after " + std::to_string(movesSeen_) + " moves");
    if (onResumed)
        onResumed();
    // The last missed move may have left two pieces; isEndSent_ prevents a second report if one
    // already went out.
    CheckTwoPieces();
    ScheduleMove();
}

// Any relayed move ends the wait for the echo, and the round trip is taken before the flag is
// cleared. The move is logged before the board plays it, while the piece still stands on its start
// place.
void MatchClient::OnMakeObserverMove(GameColor turnColor, const BoardMove& move) {
    if (isAwaitingEcho_)
        relayRoundTrips_.push_back(scheduler_.Now() - echoAwaitedSince_);
    isAwaitingEcho_ = false;
    ++movesSeen_;
    LogMove(move);
    board_.input().MakeObserverMove(turnColor, move);
    CheckTwoPieces();
    ScheduleMove();
}

void MatchClient::LogMove(const BoardMove& move) {
    const Place* start = board_.FindPlace(move.start);
    const GameColor mover = start && start->piece ? start->piece->gameColor : GameColor::Neither;
    log::Debug("move " + std::string(ToName(mover)) + " " + std::to_string(move.start.row) + " " +
               std::to_string(move.start.column) + " " + std::to_string(move.target.row) + " " +
               std::to_string(move.target.column) + " " + std::to_string(move.randomParameter));
}

void MatchClient::ScheduleMove() {
    if (!isBoardReady_ || result_ || options_.isStopMoving || isAwaitingEcho_ || isFailed_ ||
        board_.turnColor() != playerColor_ || playerColor_ == GameColor::Neither)
        return;
    // The state can change during the delay, so the callback checks the result, the echo and the
    // turn again. routines_ holds the timer so that GameEnd can cancel it.
    routines_.Add(scheduler_.After(options_.moveDelaySeconds, [this] {
        if (!result_ && !isAwaitingEcho_ && board_.turnColor() == playerColor_)
            PlayMove(playerColor_, false);
    }));
}

// Sorts every legal move of the side into three lists and draws at random from the first that is
// not empty. Range excludes its upper bound: three captures give index 0 to 2. Empty when the side
// has no legal move.
std::optional<BoardMove> MatchClient::ChooseMove(GameColor side) {
    std::vector<BoardMove> kingCaptures, captures, quiet;
    for (Place& place : board_.Places()) {
        Piece* piece = place.piece;
        if (!piece || piece->gameColor != side)
            continue;
        for (Place* target : piece->GetLegalPlacesToMove(place)) {
            const BoardMove c{place.address(), target->address(), 0};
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

std::optional<BoardMove> MatchClient::ScriptedChoice(GameColor side) {
    // The caller must have checked that a scripted move is left. The index moves on even when the
    // move turns out illegal.
    const ScriptedMove& move = options_.script[scriptNext_++];
    if (!board_.IsLegalMove(side, move.start, move.target)) {
        isFailed_ = true;
        log::Debug("Script line " + std::to_string(move.line) + ": " +
                   FormatPlace(move.start.row, move.start.column) + " -> " +
                   FormatPlace(move.target.row, move.target.column) + " is not a legal move for " +
                   std::string(ToName(side)) + " on this board");
        return std::nullopt;
    }
    // The argument of value_or is evaluated in either case, so a draw is taken from rnd_ even when
    // the script names the parameter. The range is 0 to kMaxRandomParameter inclusive.
    const int randomParameter =
        move.randomParameter.value_or(rnd_.Range(0, kMaxRandomParameter + 1));
    if (scriptNext_ == options_.script.size())
        log::Debug("Script done: random moves from here");
    return BoardMove{move.start, move.target, randomParameter};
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
    // Automatic moves leave the script where it is, so its next move waits for the next own turn.
    // After an illegal one nothing is sent, and isFailed_ stops later calls.
    if (!isAutomatic && scriptNext_ < options_.script.size()) {
        if (const std::optional<BoardMove> scripted = ScriptedChoice(side))
            SendOwnMove(*scripted);
        return;
    }
    std::optional<BoardMove> choice = ChooseMove(side);
    if (!choice) {
        log::Debug("No legal move");
        return;
    }
    if (!isAutomatic)
        choice->randomParameter = rnd_.Range(0, kMaxRandomParameter + 1);
    SendOwnMove(*choice);
    if (options_.cheat == MatchCheat::OutOfTurn && !isCheatSent_) {
        // A second move at once, before the other side has moved.
        isCheatSent_ = true;
        // The first move is not on this board yet, so the second is chosen from the same position
        // and may even equal it. It bypasses SendOwnMove, leaving ownMoves_ and the echo wait
        // alone.
        if (const std::optional<BoardMove> again = ChooseMove(side))
            SendServerMove(*again);
        log::Debug("Cheat sent: outofturn");
    }
}

void MatchClient::SendOwnMove(const BoardMove& move) {
    // A search that comes back after the server's random-move request was answered is late.
    if (isAwaitingEcho_ || result_)
        return;
    // Set before sending, so that a relay delivered during the send finds the wait already open.
    isAwaitingEcho_ = true;
    echoAwaitedSince_ = scheduler_.Now();
    ++ownMoves_;
    // The move is played here when the server relays it (the board only skips the echo of a
    // move it played itself), so a refused move leaves this board as the server's.
    SendServerMove(move);
    // With floodCopies at 2 the server gets three identical calls, counted as one own move with
    // one echo awaited.
    for (int i = 0; i < options_.floodCopies; ++i)
        SendServerMove(move);
    if (onOwnMoveSent)
        onOwnMoveSent();
}

void MatchClient::SendCheatBeforeMove(GameColor side) {
    if (isCheatSent_ || options_.cheat == MatchCheat::None ||
        options_.cheat == MatchCheat::OutOfTurn)
        return;
    // Set before the attempt, so there is one attempt per match even if no suitable piece is
    // found. OutOfTurn is left to PlayMove, which needs a regular move sent first.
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
                        SendServerMove({place.address(), king.address(), 0});
                        log::Debug("Cheat sent: illegal");
                        return;
                    }
            }
            return;
        }
        // This claim and ResignOther both name the other side as the loser and differ only in the
        // reason given.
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

// Leaves ownMoves_ and isAwaitingEcho_ untouched, unlike OwnSide, whose moves go through
// SendOwnMove.
void MatchClient::MakeServerMove(const BoardMove& move) {
    SendServerMove(move);
}

void MatchClient::SendServerMove(const BoardMove& move) {
    endpoints_.gameManager.Send<gm::MakeServerMove>(move.start.row, move.start.column,
                                                    move.target.row, move.target.column,
                                                    move.randomParameter);
}

void MatchClient::ShowDrawOffer() {
    log::Debug("The AI offers a draw; played on");
}

// Shares isEndSent_ with CheckTwoPieces, so the two together report at most one end. The match is
// over for this client only when the server's GameEnd arrives.
void MatchClient::OnSideLost(GameColor looseColor) {
    if (isEndSent_ || options_.isStopMoving || isReplaying_)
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
    // Counts both colours together. If a King's fall was already reported for the same move,
    // isEndSent_ has ended this check before a draw could be claimed.
    if (pieces == 2) {
        isEndSent_ = true;
        endpoints_.gameManager.Send<gm::GameEnd>(GameColor::Neither, GameEndReason::Draw, 0);
    }
}

}  // namespace chess
