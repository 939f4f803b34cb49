#pragma once
// SGPieceBlock: one piece kind in the squad editor's list. It shows the kind's picture (the
// match screen's piece images; tapping it opens the piece panel), its name, its power and its
// count: in viewing mode the bare count in the squad, in editing mode the count against the
// owned count with a minus and a plus control. The count in the block is the only copy of an
// edit in progress; the editor reads it back when the squad is saved.
//
// Node structure (the guide finds "Piece", "Plus" and "Minus" and presses their first child):
//   Block_<Kind>                 the block's panel
//     Piece                      clickOnFigureButtonTransform
//       Button                   the tappable picture: Background/Frame
//     Name                       the kind's name
//     PowerBlock                 PowerIcon, Power ("Power 30")
//     ManagePieceAmountBlock     Caption, Minus/Button, Count ("2/3"), Plus/Button

#include <functional>

#include "data/game_data.h"
#include "match_screen/board_screen_view.h"
#include "platform/ui/node.h"

namespace chess {

class SGPieceBlock {
  public:
    // What a block reaches outside itself.
    struct Links {
        std::function<void(SGPieceBlock&, int amount)> changePieceTotals;
        std::function<void(SGPieceBlock&)> clickOnFigure;
        std::function<void()> playChangeAmountSound;
    };

    SGPieceBlock(ui::Node& row, PieceType pieceType, const PieceTypeParameters& parameters,
                 ui::Vec2 size, const BoardScreenStyle& pieceStyle, Links links);
    SGPieceBlock(const SGPieceBlock&) = delete;
    SGPieceBlock& operator=(const SGPieceBlock&) = delete;

    void IncreasePieceAmount() { ChangePieceAmount(1); }
    void DecreasePieceAmount() { ChangePieceAmount(-1); }
    // Adds `dif` to the count (with the sound and the editor's totals), then redraws the count
    // against the owned count and the states of the two controls.
    void ChangePieceAmount(int dif);
    void CheckPieceAmount();
    void ShowBlockForChangingSquad();
    void ShowBlockNotChangingSquad();
    // The King's and the Pawn's blocks in editing mode: their fixed counts, no controls.
    void ShowFixedBlockForChangingSquad(bool showPower);
    void ClickOnFigure();

    ui::Node& node() const { return node_; }
    ui::Node& plus() const { return *plus_; }
    ui::Node& minus() const { return *minus_; }
    ui::Node& clickOnFigureButtonTransform() const { return *piece_; }
    ui::Node& countLabel() const { return *count_; }
    ui::Node& powerLabel() const { return *power_; }

    PieceType pieceType;
    int pieceAmount = 0;
    int pieceAmountMax = 0;
    int piecePower = 0;
    bool isAvailable = false;

  private:
    static void SetControlEnabled(ui::Node& control, bool enabled);

    Links links_;
    ui::Node& node_;
    ui::Node* piece_;
    ui::Node* name_;
    ui::Node* powerBlock_;
    ui::Node* powerIcon_;
    ui::Node* power_;
    ui::Node* managePieceAmountBlock_;
    ui::Node* caption_;
    ui::Node* minus_;
    ui::Node* count_;
    ui::Node* plus_;
};

}  // namespace chess
