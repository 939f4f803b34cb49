#pragma once
// The match around the AI in the AI's tests: the side to move, the screen's state and what the
// AI sent, recorded.

#include <vector>

#include "ai/ai_match.h"

namespace chess::testing {

struct SentMove {
    int startRow, startColumn, targetRow, targetColumn, randomParameter;
    bool operator==(const SentMove&) const = default;
};

class FakeMatch : public AIMatch {
  public:
    GameColor turnColor() const override { return turn; }
    void SetTurnColor(GameColor color) override { turn = color; }
    GameColor playerGameColor() const override { return player; }
    bool isGameEnded() const override { return ended; }
    int opponentReserveTimeForAI() const override { return reserve; }
    void ShowDrawOffer() override { events.push_back("draw offer"); }
    void MakeServerMove(const BoardMove& move) override {
        sent.push_back({move.start.row, move.start.column, move.target.row, move.target.column,
                        move.randomParameter});
        events.push_back("move");
    }

    GameColor turn = GameColor::White;
    GameColor player = GameColor::Black;
    bool ended = false;
    int reserve = 300;
    std::vector<SentMove> sent;
    std::vector<const char*> events;
};

}  // namespace chess::testing
