#pragma once
// The AI's squad functions as the player object uses them.

#include "ai/ai.h"
#include "match/player.h"

namespace chess {

class AIPlayerSquads final : public PlayerSquads {
  public:
    explicit AIPlayerSquads(AI& ai) : ai_(ai) {}
    std::vector<PieceType> AISquad(const std::vector<PieceType>& stock) override {
        return ai_.AISquad(stock);
    }
    int SquadPower(const std::vector<PieceType>& squad) const override {
        return ai_.SquadPower(squad);
    }

  private:
    AI& ai_;
};

}  // namespace chess
