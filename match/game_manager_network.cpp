/*
 * Joins the referee to the network in both directions. Incoming server calls are bound by Attach
 * to a GameManager, which receives the connection id of the caller along with the arguments.
 * Outgoing calls of the referee become messages on the board, AI and scene manager endpoints, or
 * go through the PlayerLink callbacks when they concern a player object. The callbacks may be
 * empty, and each is tested before use. The manager must stay alive from Attach until Detach,
 * since the handlers hold a plain reference to it.
 */
#include "match/game_manager_network.h"

#include <algorithm>

namespace chess {

namespace gm = wire::game_manager;

// Only stores its parts. No server call reaches a manager until Attach has run.
GameManagerNetwork::GameManagerNetwork(wire::SceneEndpoints endpoints, PlayerLink players,
                                       std::function<void()> quit, std::function<void()> ended)
    : endpoints_(endpoints),
      players_(std::move(players)),
      quit_(std::move(quit)),
      ended_(std::move(ended)) {}

// The sender is taken from the call context, not from an argument the client fills in; the manager
// uses it to decide whether the caller may do this. Any call bound here needs an empty counterpart
// in Detach.
void GameManagerNetwork::Attach(GameManager& m) {
    auto& e = endpoints_.gameManager;
    e.On<gm::StartBoardGenerating>(
        [&m](const net::CallContext& c) { m.StartBoardGenerating(c.sender); });
    e.On<gm::CheckAIForMoveRpc>([&m](const net::CallContext& c) { m.CheckAIForMoveRpc(c.sender); });
    e.On<gm::AdjustTimeAfterPause>(
        [&m](const net::CallContext& c, const int32_t& timeLag, const GameColor& color) {
            m.AdjustTimeAfterPause(c.sender, timeLag, color);
        });
    // The five numbers are grouped into one move: row and column of the first square, row and
    // column of the second, then the random value. MakeObserverMove sends a move out in the same
    // order.
    e.On<gm::MakeServerMove>([&m](const net::CallContext& c, const int32_t& sr, const int32_t& sc,
                                  const int32_t& tr, const int32_t& tc, const int32_t& random) {
        m.MakeServerMove(c.sender, {{sr, sc}, {tr, tc}, random});
    });
    e.On<gm::OfferDrawServer>([&m](const net::CallContext& c) { m.OfferDrawServer(c.sender); });
    e.On<gm::MakeDefaultDrawStatusServer>(
        [&m](const net::CallContext& c) { m.MakeDefaultDrawStatusServer(c.sender); });
    e.On<gm::GameEnd>([&m](const net::CallContext& c, const GameColor& looseColor,
                           const GameEndReason& reason, const int32_t& whitePositionValue) {
        m.GameEnd(c.sender, looseColor, reason, whitePositionValue);
    });
}

// Puts empty handlers in place of the bound ones, so a call arriving late is ignored and no
// handler refers to the manager any more. The list must match the one in Attach; a call left out
// would still reach a manager that may be gone.
void GameManagerNetwork::Detach() {
    auto& e = endpoints_.gameManager;
    e.On<gm::StartBoardGenerating>([](const net::CallContext&) {});
    e.On<gm::CheckAIForMoveRpc>([](const net::CallContext&) {});
    e.On<gm::AdjustTimeAfterPause>(
        [](const net::CallContext&, const int32_t&, const GameColor&) {});
    e.On<gm::MakeServerMove>([](const net::CallContext&, const int32_t&, const int32_t&,
                                const int32_t&, const int32_t&, const int32_t&) {});
    e.On<gm::OfferDrawServer>([](const net::CallContext&) {});
    e.On<gm::MakeDefaultDrawStatusServer>([](const net::CallContext&) {});
    e.On<gm::GameEnd>(
        [](const net::CallContext&, const GameColor&, const GameEndReason&, const int32_t&) {});
}

// Without a callback the referee sees a server with no players.
std::vector<MatchPlayer*> GameManagerNetwork::Players() {
    return players_.players ? players_.players() : std::vector<MatchPlayer*>{};
}

// Goes out on the player's own object, which this class does not own, hence the callback instead
// of an endpoint.
void GameManagerNetwork::InitializeInitInfoOnObserver(const MatchPlayer& player,
                                                      GameColor _gameColor,
                                                      const std::optional<std::string>& _playerName,
                                                      int _rate, TutorialStage _tutorialStage,
                                                      bool _vsAI) {
    if (players_.initializeInitInfoOnObserver)
        players_.initializeInitInfoOnObserver(player, _gameColor, _playerName, _rate,
                                              _tutorialStage, _vsAI);
}

void GameManagerNetwork::BothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                                              const std::vector<PieceType>& blackSquad,
                                              int _boardNumbersCount, int _boardSymbolsCount) {
    endpoints_.board.Send<wire::board::BothPlayersConnected>(
        whiteSquad, blackSquad, _boardNumbersCount, _boardSymbolsCount);
}

// Flattens the move into single numbers, start square before target square; the random value goes
// along so that every client receives the same one.
void GameManagerNetwork::MakeObserverMove(GameColor turnColor, const BoardMove& move) {
    endpoints_.board.Send<wire::board::MakeObserverMove>(turnColor, move.start.row,
                                                         move.start.column, move.target.row,
                                                         move.target.column, move.randomParameter);
}

void GameManagerNetwork::DoAIMoveLikeHuman() {
    endpoints_.ai.Send<wire::ai::DoAIMoveLikeHuman>();
}

// Every client gets this call, and the color says which side is to move. The clock routine sends
// it again on each tick while a side has no time left.
void GameManagerNetwork::DoRandomMove(GameColor _turnColor) {
    endpoints_.ai.Send<wire::ai::DoRandomMove>(_turnColor);
}

void GameManagerNetwork::RefreshTimeUI(int whiteMainTime, int whiteReserveTime, int blackMainTime,
                                       int blackReserveTime) {
    endpoints_.sceneManager.Send<wire::scene_manager::RefreshTimeUI>(
        whiteMainTime, whiteReserveTime, blackMainTime, blackReserveTime);
}

void GameManagerNetwork::OfferDrawObserver() {
    endpoints_.sceneManager.Send<wire::scene_manager::OfferDrawObserver>();
}

void GameManagerNetwork::MakeDefaultDrawStatusObserver() {
    endpoints_.sceneManager.Send<wire::scene_manager::MakeDefaultDrawStatusObserver>();
}

// The clients are told first, then ended_ runs. This happens inside GameEndOnServer, before the
// referee starts its quit timer, so the callback must not destroy the manager.
void GameManagerNetwork::GameEnd(GameColor loseColor, GameEndReason gameEndReason,
                                 const GameEndPlayerInfo& whiteGameEndPlayerInfo,
                                 const GameEndPlayerInfo& blackGameEndPlayerInfo) {
    endpoints_.sceneManager.Send<wire::scene_manager::GameEnd>(
        loseColor, gameEndReason, whiteGameEndPlayerInfo, blackGameEndPlayerInfo);
    if (ended_)
        ended_();
}

// The key takes the seat back, so it goes through the callback to one client and is never
// broadcast. Without the callback nothing is sent.
void GameManagerNetwork::SeatObserver(const MatchPlayer& player, const std::string& seatKey,
                                      int graceSeconds) {
    if (players_.seatObserver)
        players_.seatObserver(player, seatKey, graceSeconds);
}

// Sends the move list in pieces of at most kResumeMovesPerCall, then one closing call with the
// rest of the state. With a limit of 2, five moves would go as 0-1, 2-3 and 4. A match without
// moves sends the closing call alone.
void GameManagerNetwork::ResumeMatch(const MatchPlayer& player, const MatchResume& resume) {
    namespace sm = wire::scene_manager;
    auto& e = endpoints_.sceneManager;
    for (size_t first = 0; first < resume.moves.size(); first += sm::kResumeMovesPerCall) {
        // The end is capped at the list size, as the last piece may be shorter than the limit.
        const size_t last = std::min(resume.moves.size(), first + sm::kResumeMovesPerCall);
        e.SendTo<sm::ResumeMovesObserver>(
            player.connection,
            std::vector<BoardMove>(resume.moves.begin() + static_cast<std::ptrdiff_t>(first),
                                   resume.moves.begin() + static_cast<std::ptrdiff_t>(last)));
    }
    // Comes after all the pieces and carries the total number of moves, which the client can
    // compare with what it has received.
    e.SendTo<sm::ResumeMatchObserver>(
        player.connection, resume.whiteSquad, resume.blackSquad, resume.boardNumbersCount,
        resume.boardSymbolsCount, static_cast<int32_t>(resume.moves.size()), resume.turnColor,
        resume.whiteMainTime, resume.whiteReserveTime, resume.blackMainTime,
        resume.blackReserveTime, resume.drawOfferedBy);
}

void GameManagerNetwork::PlayerAwayObserver(GameColor awayColor, int secondsLeft) {
    endpoints_.sceneManager.Send<wire::scene_manager::PlayerAwayObserver>(awayColor, secondsLeft);
}

void GameManagerNetwork::PlayerBackObserver(GameColor color) {
    endpoints_.sceneManager.Send<wire::scene_manager::PlayerBackObserver>(color);
}

// Sends the same call that Attach binds, so the request comes back to the manager through the
// ordinary handler, with a sender like any other.
void GameManagerNetwork::StartBoardGeneratingServerCall() {
    endpoints_.gameManager.Send<gm::StartBoardGenerating>();
}

// Without a callback the request to quit has no effect.
void GameManagerNetwork::Quit() {
    if (quit_)
        quit_();
}

}  // namespace chess
