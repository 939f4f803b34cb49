#pragma once
// The referee on the network: the server calls that arrive on the scene's GameManager object
// are carried out by the GameManager with the connection that sent them, and the referee's
// observer calls go out on the scene's AI, Board and SceneManager objects and on the player
// objects. The player objects themselves belong to the player side of the match, which hands
// over their list and their observer call.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/game_manager.h"
#include "match/game_manager_host.h"
#include "match/wire/remote_calls.h"

namespace chess {

class GameManagerNetwork final : public GameManagerHost {
  public:
    struct PlayerLink {
        // The admitted player objects on the server, in listing order.
        std::function<std::vector<MatchPlayer*>()> players;
        // Player.InitializeInitInfoOnObserver on that player's object.
        std::function<void(const MatchPlayer&, GameColor, const std::optional<std::string>&, int,
                           TutorialStage, bool)>
            initializeInitInfoOnObserver;
        // Player.SeatObserver on that player's object, to its client alone.
        std::function<void(const MatchPlayer&, const std::string&, int)> seatObserver{};
    };

    // `ended` (may be empty) runs after every client was told the game's end.
    GameManagerNetwork(wire::SceneEndpoints endpoints, PlayerLink players,
                       std::function<void()> quit, std::function<void()> ended = {});

    // Routes the server calls of the GameManager object to `manager` (until Detach).
    void Attach(GameManager& manager);
    void Detach();

    std::vector<MatchPlayer*> Players() override;
    void InitializeInitInfoOnObserver(const MatchPlayer& player, GameColor _gameColor,
                                      const std::optional<std::string>& _playerName, int _rate,
                                      TutorialStage _tutorialStage, bool _vsAI) override;
    void BothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                              const std::vector<PieceType>& blackSquad, int _boardNumbersCount,
                              int _boardSymbolsCount) override;
    void MakeObserverMove(GameColor turnColor, const BoardMove& move) override;
    void DoAIMoveLikeHuman() override;
    void DoRandomMove(GameColor _turnColor) override;
    void RefreshTimeUI(int whiteMainTime, int whiteReserveTime, int blackMainTime,
                       int blackReserveTime) override;
    void OfferDrawObserver() override;
    void MakeDefaultDrawStatusObserver() override;
    void GameEnd(GameColor loseColor, GameEndReason gameEndReason,
                 const GameEndPlayerInfo& whiteGameEndPlayerInfo,
                 const GameEndPlayerInfo& blackGameEndPlayerInfo) override;
    void SeatObserver(const MatchPlayer& player, const std::string& seatKey,
                      int graceSeconds) override;
    void ResumeMatch(const MatchPlayer& player, const MatchResume& resume) override;
    void PlayerAwayObserver(GameColor awayColor, int secondsLeft) override;
    void PlayerBackObserver(GameColor color) override;
    void StartBoardGeneratingServerCall() override;
    void Quit() override;

  private:
    wire::SceneEndpoints endpoints_;
    PlayerLink players_;
    std::function<void()> quit_;
    std::function<void()> ended_;
};

}  // namespace chess
