#pragma once
// One level row of the rewards track (BattlePassLevel) and the block of each of its two gains
// (BattlePassGainScript). A row is made from the level template: the free gain's block, the
// level's mark, the second gain's block. A gain block shows one of three states (see
// ButtlePassManager::ShowStatus); its first child, shown only while the gain can be taken,
// is the take control, which calls GetThisGain.

#include <functional>
#include <memory>

#include "data/enums.h"
#include "platform/ui/node.h"

namespace chess {

class BattlePassGainScript {
  public:
    using GetGain = std::function<void(BattlePassGainScript&)>;
    // Builds the block under `parent`; the take control calls `getGain` with this gain.
    BattlePassGainScript(ui::Node& parent, GetGain getGain);
    BattlePassGainScript(const BattlePassGainScript&) = delete;
    BattlePassGainScript& operator=(const BattlePassGainScript&) = delete;

    GainID gainId() const { return gainId_; }
    // Names the block after the gain ("Gain_FreePiece0"), where the guide looks for it.
    void SetGainId(GainID id);
    ui::Node& Block() const { return *block_; }
    // The take control's action.
    void GetThisGain();

    // The display elements.
    ui::Node* blockBackground;  // the take control
    ui::Node* plusGO;           // the take marker
    ui::Node* newPieceSide;     // the unknown piece beside the marker
    ui::Node* newPieceCenter;   // the unknown piece of a gain not reached yet
    ui::Node* checkGO;          // the taken mark
    ui::Node* gottenPiece;      // the kind received; its first child is the frame

  private:
    ui::Node* block_;
    GainID gainId_ = GainID::FreePiece0;
    GetGain getGain_;
};

class BattlePassLevel {
    ui::Node* row_;  // made first: the gains are built in it

  public:
    // A row from the level template, last in `blocks`.
    BattlePassLevel(ui::Node& blocks, const BattlePassGainScript::GetGain& getGain);

    ui::Node& Row() const { return *row_; }
    BattlePassGainScript freeGain;
    BattlePassGainScript payGain;
    ui::Node* markText;
};

}  // namespace chess
