#pragma once
// NewPiecesManager: new pieces for the player's collection. GetPiece draws a rareness by the
// weights of the rareness table and then a kind of that rareness (while the guide is at its
// GetNewPiece step the kind is always the Crossbow), adds one piece of it to the stock and
// reveals it in a panel with its picture and name. Closing the panel reveals the next piece of
// a chain (extraPieceCount further pieces, saved before each draw) and moves the guide on
// from its CloseNewPiece step. It also starts the rewards track (NewPiecesInit, OnTabChoosed).
//
// Usage (the menu scene):
//   NewPiecesManager pieces(revealNodes, data, scheduler, random, track, links);
//   sub = startMenu.Subscribe([&] { pieces.NewPiecesInit(); });
//   PieceType kind = pieces.GetPiece();

#include <functional>
#include <string>
#include <vector>

#include "data/game_data.h"
#include "menu/battle_pass_layout.h"
#include "menu/buttle_pass_manager.h"
#include "menu/new_piece_draw.h"
#include "platform/random/random.h"
#include "platform/schedule/scheduler.h"

namespace chess {

// What the reveal panel reaches outside itself. Empty hooks are left out.
struct NewPiecesLinks {
    std::function<void(const std::string& sound)> playSound;
    // The menu's animated modal panel, shown and hidden (the hide runs `done` at its end).
    std::function<void(ui::Node& panel)> showPanel;
    std::function<void(ui::Node& panel, std::function<void()> done)> hidePanel;
    std::function<void()> saveAll;      // SaveAllOnBackend of the cloud save, at once
    std::function<void()> markForSave;  // isNeedToSave of the cloud save
    std::function<void()> chooseNextTutorialButton;
};

class NewPiecesManager {
  public:
    static constexpr const char* getNewPieceSound = "new_piece";
    // The pause between a closed reveal and the next piece of a chain.
    static constexpr double kNextPieceDelay = 0.1;

    NewPiecesManager(NewPieceAreaNodes nodes, GameData& data, Scheduler& scheduler, Random& random,
                     ButtlePassManager& buttlePassManager, NewPiecesLinks links);
    NewPiecesManager(const NewPiecesManager&) = delete;
    NewPiecesManager& operator=(const NewPiecesManager&) = delete;

    void NewPiecesInit();
    void OnTabChoosed();
    // Draws a kind, adds it to the stock, opens the reveal panel and answers the kind; Neither
    // (and nothing changed) when no rareness with kinds has a weight.
    PieceType GetPiece();
    // The reveal panel's close control.
    void CloseNewPieceArea();

    // Further pieces to reveal after the one on the screen (the referral reward sets it).
    int extraPieceCount() const { return extraPieceCount_; }
    void SetExtraPieceCount(int count) { extraPieceCount_ = count; }
    // The kind lists of the last draw.
    const PieceLists& pieceLists() const { return lists_; }

  private:
    void ShowNewPieceArea(PieceType kind);
    void OnNewPieceAreaClosed();

    NewPieceAreaNodes n_;
    GameData& data_;
    Scheduler& scheduler_;
    Random& random_;
    ButtlePassManager& buttlePassManager_;
    NewPiecesLinks links_;
    PieceLists lists_;
    int extraPieceCount_ = 0;
    bool closing_ = false;  // the panel's hide is running
    RoutineGroup routines_;
};

}  // namespace chess
