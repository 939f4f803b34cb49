#include "match/in_app_game_replay.h"

#include <algorithm>

#include "ai/squad.h"
#include "ai/strength.h"
#include "match/game_manager.h"
#include "match/squad_check.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess {

namespace {

// The referee's outside world during a replay: one player object (the app's player, on the
// local connection) and no clients to tell anything, since the game was played already. The
// referee's timers never run: the replay's clock stands still.
class ReplayHost final : public GameManagerHost {
  public:
    explicit ReplayHost(MatchPlayer& player) : player_(player) {}

    std::vector<MatchPlayer*> Players() override { return {&player_}; }
    void InitializeInitInfoOnObserver(const MatchPlayer&, GameColor,
                                      const std::optional<std::string>&, int, TutorialStage,
                                      bool) override {}
    void BothPlayersConnected(const std::vector<PieceType>&, const std::vector<PieceType>&, int,
                              int) override {}
    void MakeObserverMove(GameColor, const BoardMove&) override {}
    void DoAIMoveLikeHuman() override {}
    void DoRandomMove(GameColor) override {}
    void RefreshTimeUI(int, int, int, int) override {}
    void OfferDrawObserver() override {}
    void MakeDefaultDrawStatusObserver() override {}
    void GameEnd(GameColor, GameEndReason, const GameEndPlayerInfo&,
                 const GameEndPlayerInfo&) override {}
    void SeatObserver(const MatchPlayer&, const std::string&, int) override {}
    void ResumeMatch(const MatchPlayer&, const MatchResume&) override {}
    void PlayerAwayObserver(GameColor, int) override {}
    void PlayerBackObserver(GameColor) override {}
    void StartBoardGeneratingServerCall() override {}
    void Quit() override {}

  private:
    MatchPlayer& player_;
};

}  // namespace

bool AIRateFits(int aiRate, int playerRate, int rateLimit) {
    return aiRate >= CapAIRate(playerRate - kAIRateSpread, rateLimit) &&
           aiRate <= CapAIRate(playerRate + kAIRateSpread, rateLimit);
}

std::optional<std::string> ReplayInAppGame(const GameData& gameData, const GameRecord& game,
                                           const InAppGamePlayer& player, MatchBackend& backend,
                                           std::function<int64_t()> wallClockMicros) {
    // Step 1. The player object as the app's client announces it, its rating record and
    // squad admitted as a hosted server admits them: from what the backend stored.
    const bool playerIsWhite = game.playerColor == GameColor::White;
    MatchPlayer matchPlayer;
    matchPlayer.connection = net::kLocalConnection;
    matchPlayer.playerName = player.playerName;
    matchPlayer.vsAI = true;
    matchPlayer.squad = playerIsWhite ? game.whiteSquad : game.blackSquad;
    matchPlayer.AIsquad = playerIsWhite ? game.blackSquad : game.whiteSquad;
    const auto record = RebuildPlayerRecord(player.accountId, player.stored, player.newPlayer);
    if (!record)
        return "the player's stored progress cannot be read";
    matchPlayer.gameEndPlayerInfo = *record;
    if (auto reason = ApplyStoredSquad(matchPlayer, player.stored, player.newPlayer, gameData))
        return "the player's squad: " + *reason;

    // Step 2. The AI's squad keeps the squad rules, and its rating follows from the player's
    // stored one.
    const BoardFormatParameters* full =
        gameData.allBoardFormatParameters.boardFormatParameters.get(BoardFormat::_8x8);
    PiecesAmount aiSquad;
    for (PieceType kind : matchPlayer.AIsquad)
        ++aiSquad.pieceTypeAmount[kind];
    if (auto reason = CheckSquadRules(aiSquad, aiSquad, gameData.allPieceTypeParameters,
                                      full ? full->boardSymbolsCount : 0))
        return "the AI's squad: " + *reason;
    matchPlayer.AIsquadPower = SquadPower(gameData.allPieceTypeParameters, matchPlayer.AIsquad);
    if (!AIRateFits(game.aiRate, record->rate, matchPlayer.rateLimit))
        return "the AI's rating does not follow from the player's";

    // Step 3. The referee fixes the colours from the squads and sets up its board.
    ManualClock clock;
    Scheduler scheduler(clock);
    ReplayHost host(matchPlayer);
    // The clock is the app's to keep (its loss on time arrives as the player's Disconnect);
    // standing still, this one only spends the one second of its first tick.
    constexpr int kClockSeconds = 3600;
    GameManager manager(gameData, scheduler, host, &backend, kClockSeconds, kClockSeconds,
                        std::move(wallClockMicros));
    manager.OnNewPlayerConnected();
    if (matchPlayer.gameColor != game.playerColor)
        return "the colours do not follow from the squads";
    manager.StartBoardGenerating(matchPlayer.connection);
    const auto places = manager.ServerBoard().Places();
    if (std::none_of(places.begin(), places.end(), [](const Place& place) { return place.piece; }))
        return "the squads do not make a board";

    // Step 4. Every move must be one the referee takes, in order.
    for (size_t i = 0; i < game.moves.size(); ++i) {
        const int before = manager.moveNumber();
        manager.MakeServerMove(matchPlayer.connection, game.moves[i]);
        if (manager.moveNumber() == before)
            return "move " + std::to_string(i + 1) + " is not legal";
    }

    // Step 5. The claimed end must be one the board bears out. A King that fell decides the
    // game, whatever else is claimed; the player leaving (or its clock running out) is the
    // server's own end of the game, the AI's never happens in the app.
    const GameColor fallen = manager.BoardLostColor();
    if (fallen != GameColor::Neither && game.loseColor != fallen)
        return "the claimed end is not the King that fell";
    if (game.gameEndReason == GameEndReason::Disconnect) {
        if (game.loseColor != game.playerColor)
            return "only the player's side loses by Disconnect in the app";
        manager.OnPlayerStopped(matchPlayer);
    } else {
        manager.GameEnd(matchPlayer.connection, game.loseColor, game.gameEndReason,
                        game.whitePositionValue);
    }
    if (!manager.isGameEnded())
        return "the claimed end did not happen on the board";
    return std::nullopt;
}

}  // namespace chess
