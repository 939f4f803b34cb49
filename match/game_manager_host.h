#pragma once
// What the referee of a match reaches outside itself: the server's list of player objects and
// the observer calls it makes to every client (and the few it makes to one client), the one server
// call it makes itself (the tutorial's StartBoardGenerating, from the in-app server), and the end
// of the process. The network wiring implements it over the scene's endpoints; tests record the
// calls.

#include <string>
#include <vector>

#include "match/match_player.h"
#include "match/match_resume.h"

namespace chess {

class GameManagerHost {
  public:
    virtual ~GameManagerHost() = default;

    // The player objects present on the server, one per connected client, in listing order.
    virtual std::vector<MatchPlayer*> Players() = 0;

    // ---- Observer calls (to every client)
    virtual void InitializeInitInfoOnObserver(const MatchPlayer& player, GameColor _gameColor,
                                              const std::optional<std::string>& _playerName,
                                              int _rate, TutorialStage _tutorialStage,
                                              bool _vsAI) = 0;
    virtual void BothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                                      const std::vector<PieceType>& blackSquad,
                                      int _boardNumbersCount, int _boardSymbolsCount) = 0;
    virtual void MakeObserverMove(GameColor turnColor, const BoardMove& move) = 0;
    virtual void DoAIMoveLikeHuman() = 0;
    virtual void DoRandomMove(GameColor _turnColor) = 0;
    virtual void RefreshTimeUI(int whiteMainTime, int whiteReserveTime, int blackMainTime,
                               int blackReserveTime) = 0;
    virtual void OfferDrawObserver() = 0;
    virtual void MakeDefaultDrawStatusObserver() = 0;
    virtual void GameEnd(GameColor loseColor, GameEndReason gameEndReason,
                         const GameEndPlayerInfo& whiteGameEndPlayerInfo,
                         const GameEndPlayerInfo& blackGameEndPlayerInfo) = 0;

    // ---- A server that keeps the seat of a player whose connection was lost
    // To that player's client alone: the key that takes the seat back, and for how long.
    virtual void SeatObserver(const MatchPlayer& player, const std::string& seatKey,
                              int graceSeconds) = 0;
    // To the client of a player who took the seat back: the whole match.
    virtual void ResumeMatch(const MatchPlayer& player, const MatchResume& resume) = 0;
    // To every client: a side's player is away, `secondsLeft` before that side loses; back.
    virtual void PlayerAwayObserver(GameColor awayColor, int secondsLeft) = 0;
    virtual void PlayerBackObserver(GameColor color) = 0;

    // ---- The server call of a tutorial board, sent by the in-app server's own client.
    virtual void StartBoardGeneratingServerCall() = 0;

    // Ends the process that runs the server (60 s after the end of the game).
    virtual void Quit() = 0;
};

}  // namespace chess
