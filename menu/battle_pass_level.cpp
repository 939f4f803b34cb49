/*
 * Builds the level rows of the rewards track and passes a tap on a gain to the callback supplied
 * by the track. Each gain block is created with the elements of all its states at once, several of
 * them in the same spot; ButtlePassManager::ShowStatus then switches on those of the current
 * state. A new gain therefore needs SetGainId first and ShowStatus after it, before the block is
 * fit to be seen.
 */
#include "menu/battle_pass_level.h"

#include <string>

#include "match_screen/board_screen_view.h"
#include "menu/menu_style.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

// The level template's sizes.
constexpr float kRowWidth = 516;
// The gain height plus the row's padding: 88 + 4 + 4.
constexpr float kRowHeight = 96;
constexpr float kGainWidth = 200;
constexpr float kGainHeight = 88;
// Fits beside the 110 wide marker in a 200 wide block: the piece spans 10 to 74, the marker 80 to
// 190.
constexpr float kPieceSize = 64;
constexpr float kInset = 10;

// The picture of a piece not drawn yet: the round background with a question mark.
ui::Node& AddUnknownPiece(ui::Node& parent, const char* name, ui::Vec2 anchor, ui::Vec2 at) {
    ui::Node& piece = parent.AddChild(name);
    piece.Place(anchor, at, {kPieceSize, kPieceSize});
    piece.SetImage("pieces/background_round", mainIconColor);
    piece.hitTarget = false;
    ui::Node& mark = ui::AddLabel(piece, "Mark", "?", {kPieceSize, kPieceSize}, 36, true);
    mark.Stretch();
    mark.color = ui::Color::White();
    mark.text->bold = true;
    return piece;
}

// The row's rectangle and its three cells, from left to right: free gain, mark, second gain.
ui::Node& AddRow(ui::Node& blocks) {
    ui::Node& row = ui::AddLayout(blocks, "Level", ui::Layout::Axis::Horizontal,
                                  {kRowWidth, kRowHeight}, 0, {0, 0, 4, 4});
    row.layoutElement.preferredHeight = kRowHeight;
    row.layout->childForceExpandWidth = false;
    row.layout->childForceExpandHeight = false;
    row.layout->childAlignY = ui::VAlign::Middle;
    return row;
}

}  // namespace

// The click handler captures this object, so it must stay at one address and outlive any click on
// its block. The nodes belong to the parent's tree and are not removed with the object, which is
// why GenerateBattlePass destroys the old rows as well as clearing its levels.
BattlePassGainScript::BattlePassGainScript(ui::Node& parent, GetGain getGain)
    : getGain_(std::move(getGain)) {
    block_ = &ui::AddPanel(parent, "Gain", {kGainWidth, kGainHeight}, mainBackgroundColor);
    block_->layoutElement.preferredWidth = kGainWidth;
    block_->layoutElement.preferredHeight = kGainHeight;
    block_->hitTarget = false;

    blockBackground = &ui::AddPanel(*block_, "Take", {0, 0}, goodColor);
    blockBackground->Stretch({3, 3, 3, 3});
    blockBackground->OnClick([this] { GetThisGain(); });
    newPieceSide = &AddUnknownPiece(*block_, "NewPieceSide", {0, 0.5f}, {kInset, 0});
    plusGO = &ui::AddLabel(*block_, "Plus", "Menu_GainTake", {110, kGainHeight}, 24);
    plusGO->Place({1, 0.5f}, {-kInset, 0}, {110, kGainHeight});
    plusGO->color = ui::Color::White();
    plusGO->text->bold = true;

    newPieceCenter = &AddUnknownPiece(*block_, "NewPieceCenter", {0.5f, 0.5f}, {0, 0});

    // Shares its place with newPieceSide, as checkGO does with plusGO, so the available and taken
    // states must not be shown together.
    gottenPiece = &block_->AddChild("GottenPiece");
    gottenPiece->Place({0, 0.5f}, {kInset, 0}, {kPieceSize, kPieceSize});
    const BoardScreenStyle style;
    gottenPiece->SetImage("", style.whitePieceBackgroundColor);
    gottenPiece->hitTarget = false;
    // Has to stay the first child: ShowStatus reaches the frame as Child(0) to set its sprite,
    // which is empty until a kind is known.
    ui::Node& frame = gottenPiece->AddChild("Frame");
    frame.Stretch();
    frame.SetImage("", style.whitePieceFrameColor);
    frame.hitTarget = false;
    checkGO = &ui::AddLabel(*block_, "Check", "Menu_GainTaken", {110, kGainHeight}, 20);
    checkGO->Place({1, 0.5f}, {-kInset, 0}, {110, kGainHeight});
    checkGO->color = goodColor;
    checkGO->text->bold = true;
}

// Until this is called the gain reports FreePiece0, whichever level it belongs to.
void BattlePassGainScript::SetGainId(GainID id) {
    gainId_ = id;
    block_->name = "Gain_" + std::string(ToName(id));
}

void BattlePassGainScript::GetThisGain() {
    if (getGain_)
        getGain_(*this);
}

// The initialiser list builds both gains first, as children 0 and 1 of the row. The mark is added
// after them as child 2, then moved to index 1, giving free gain, mark, second gain.
BattlePassLevel::BattlePassLevel(ui::Node& blocks, const BattlePassGainScript::GetGain& getGain)
    : row_(&AddRow(blocks)), freeGain(*row_, getGain), payGain(*row_, getGain) {
    markText = &ui::AddLabel(*row_, "Mark", "Menu_LevelMark",
                             {kRowWidth - 2 * kGainWidth, kGainHeight}, 24);
    markText->layoutElement.preferredWidth = kRowWidth - 2 * kGainWidth;
    markText->color = textColor;
    markText->text->bold = true;
    // The mark stands between the two gains.
    markText->SetSiblingIndex(1);
}

}  // namespace chess
