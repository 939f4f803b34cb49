#pragma once
// What the AI needs from the match it plays in: this client's side to move, the local
// player's side, the match screen's state and calls, and the server call that sends a move. The
// match screen implements it when it sets the AI up; the AI calls it only on the main thread.

#include "board/move.h"
#include "data/enums.h"

namespace chess {

class AIMatch {
  public:
    virtual ~AIMatch() = default;

    // GameManager.turnColor, this client's copy.
    virtual GameColor turnColor() const = 0;
    virtual void SetTurnColor(GameColor color) = 0;
    // The gameColor of the local connection's Player.
    virtual GameColor playerGameColor() const = 0;
    // SceneManager.isGameEnded.
    virtual bool isGameEnded() const = 0;
    // SceneManager.opponentReserveTimeForAI: the AI's remaining reserve time in seconds.
    virtual int opponentReserveTimeForAI() const = 0;
    // SceneManager.ShowDrawOffer: the AI offers a draw.
    virtual void ShowDrawOffer() = 0;
    // The server call GameManager.MakeServerMove.
    virtual void MakeServerMove(const BoardMove& move) = 0;
};

}  // namespace chess
