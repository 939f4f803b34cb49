#pragma once
// The AI opponent as a match server plays it: in a match against the AI on a match server the
// server, not the player's app, plays the AI's side, with the same AI as the app (its squad
// from the player's stock, its rating from the player's, the same search on a worker, the same
// thinking pause and the same draw behaviour), on the server's own board. The player's client
// then sends only its own moves.

#include <cstdint>
#include <vector>

#include "ai/ai.h"
#include "ai/ai_match.h"
#include "board/board.h"
#include "data/game_data.h"
#include "platform/schedule/scheduler.h"
#include "platform/tasks/task_pool.h"

namespace chess {

class ServerAI {
  public:
    // `gameData` is the server's own: the AI reads the balance values from it, and the rating
    // of the player it faces is written into its user record when a game starts. Without
    // `thinkingPause` the AI sends each move as soon as its search is back (load tests).
    ServerAI(GameData& gameData, Scheduler& scheduler, uint64_t seed, bool thinkingPause = true);
    ServerAI(const ServerAI&) = delete;
    ServerAI& operator=(const ServerAI&) = delete;

    // The AI's squad against a player who owns `stock`, and a squad's power.
    std::vector<PieceType> Squad(const std::vector<PieceType>& stock);
    int SquadPower(const std::vector<PieceType>& squad) const;

    // The board is set up: the AI takes the side `match` leaves it, facing a player rated
    // `playerRate`.
    void Start(Board& board, AIMatch& match, int playerRate);
    // The AI's turn: it searches, pauses like a person and sends its move through the match.
    void Move();
    // Whether the AI takes the player's draw offer now.
    bool IsAgreeWithDraw() const { return ai_.IsAgreeWithDraw(); }
    // The evaluation of the board for White, reported with a draw the AI agreed to.
    int PositionValueForWhite() const { return ai_.PositionValue(GameColor::White); }
    bool IsSearching() const { return ai_.IsSearching(); }

  private:
    GameData& gameData_;
    bool thinkingPause_;
    TaskPool tasks_{1};
    AI ai_;
};

}  // namespace chess
