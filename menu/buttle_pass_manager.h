#pragma once
// ButtlePassManager: the rewards track on the new-pieces tab. Init redraws the progress scale
// from the player's rewards points, rebuilds the 21 levels from the level template (the level
// of mark 210 first, level 0 last) and shows each gain's state: pending below its need,
// available, or taken with the kind it gave. Taking an available gain draws a new piece for
// it; a new track date from the balance tables clears every gain and the points.
//
// Usage (the menu scene):
//   ButtlePassManager track(battlePassNodes, data, {.getPiece = [&] { return pieces.GetPiece(); },
//                                                   .markForSave = ..., .checkNewPieces = ...,
//                                                   .newPiecesInit = ..., .onRebuilt = ...});
//   track.Init();

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "menu/battle_pass_layout.h"
#include "menu/battle_pass_level.h"

namespace chess {

// What the track reaches outside itself. Empty hooks are left out.
struct BattlePassLinks {
    // NewPiecesManager::GetPiece: draws a kind, adds it to the stock, opens the reveal panel;
    // Neither when nothing could be drawn.
    std::function<PieceType()> getPiece;
    std::function<void()> markForSave;     // isNeedToSave of the cloud save
    std::function<void()> checkNewPieces;  // the menu's new-pieces badge
    std::function<void()> newPiecesInit;   // NewPiecesManager::NewPiecesInit
    // The levels were built afresh (the guide looks its gain up again).
    std::function<void()> onRebuilt;
};

class ButtlePassManager {
  public:
    ButtlePassManager(BattlePassNodes nodes, GameData& data, BattlePassLinks links);
    ButtlePassManager(const ButtlePassManager&) = delete;
    ButtlePassManager& operator=(const ButtlePassManager&) = delete;

    void Init();
    // Takes the gain when the points reach its need and it is not taken yet; logs
    // "The gain <id> gave <kind>".
    void GetGain(BattlePassGainScript& battlePassGain);
    // Starts the track over when `date` differs from the one the player's track belongs to.
    void CheckBattlePassForRefresh(const std::string& date);

    // The gains in creation order: free 20, second 20, free 19, ... free 0, second 0.
    const std::vector<BattlePassGainScript*>& BattlePassGainScriptList() const {
        return battlePassGainScriptList_;
    }
    // A gain of the track, or nullptr.
    BattlePassGainScript* FindGain(GainID id) const;
    // The scale's computed fill (above 1 past 210 points; the picture stops at full).
    float progressFill() const { return progressFill_; }
    // The track's scroll view, which the guide points at as the pieces to come.
    ui::Node& futurePieces() const { return *n_.track; }

  private:
    void ShowProgress();
    void GenerateBattlePass();
    void ShowStatus(BattlePassGainScript& gain);

    BattlePassNodes n_;
    GameData& data_;
    BattlePassLinks links_;
    std::vector<std::unique_ptr<BattlePassLevel>> levels_;
    std::vector<BattlePassGainScript*> battlePassGainScriptList_;
    float progressFill_ = 0;
};

}  // namespace chess
