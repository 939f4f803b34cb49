/*
 * Builds one piece kind's block out of UI nodes and switches it between a viewing layout and two
 * editing layouts. The constructor creates the whole node tree once; the Show methods only switch
 * nodes on and off and rewrite texts, so each must set again what another may have changed. A tap
 * on plus or minus runs through ChangePieceAmount, which informs the editor through the links,
 * updates the count and then dims a control that has reached its end. The counts and isAvailable
 * must be set before a Show method is called, since the layouts are drawn from them.
 */
#include "menu/sg_piece_block.h"

#include <string>

#include "menu/menu_style.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

// The block's inner layout, from its top left corner.
constexpr float kMargin = 8;
constexpr float kPictureSize = 84;
// The text column starts after the picture and a margin on each side of it: 84 + 2 * 8 = 100.
constexpr float kInfoX = kPictureSize + 2 * kMargin;
constexpr float kNameHeight = 30;
constexpr float kPowerHeight = 26;
// Caption above, controls below: 22 + 40 out of 66 leaves a gap of 4 between them.
constexpr float kAmountHeight = 66;
constexpr float kControlSize = 40;
constexpr float kCaptionHeight = 22;
// Fade-group alphas of an enabled and a disabled count control.
constexpr float kEnabledAlpha = 0.3f;
constexpr float kDisabledAlpha = 0.1f;
constexpr char kPowerSprite[] = "pieces/background_shield";

std::string CountOfOwned(int amount, int owned) {
    return std::to_string(amount) + "/" + std::to_string(owned);
}

// The anchor doubles as the pivot, so the control lies flush inside its parent: {0, 0.5} puts it
// against the left edge, {1, 0.5} against the right.
ui::Node& AddAmountControl(ui::Node& parent, const char* name, const char* sign, ui::Vec2 anchor,
                           std::function<void()> action) {
    ui::Node& control = parent.AddChild(name);
    control.Place(anchor, {0, 0}, {kControlSize, kControlSize});
    control.pivot = anchor;
    // The control's picture is drawn at full strength; its fade group dims the whole control.
    ui::Node& button =
        ui::AddButton(control, "Button", sign, {kControlSize, kControlSize}, textColor, true);
    button.Stretch();
    button.Find("Label")->text->bold = true;
    button.OnClick(std::move(action));
    return control;
}

}  // namespace

// The tap handlers capture `this`, so the block must outlive any tap on its nodes. The count label
// stays blank until a Show method fills it.
SGPieceBlock::SGPieceBlock(ui::Node& row, PieceType type, const PieceTypeParameters& parameters,
                           ui::Vec2 size, const BoardScreenStyle& pieceStyle, Links links)
    : pieceType(type),
      piecePower(parameters.value),
      links_(std::move(links)),
      node_(ui::AddPanel(row, "Block_" + std::string(ToName(type)), size, mainBackgroundColor)) {
    node_.hitTarget = false;
    node_.layoutElement.preferredWidth = size.x;

    piece_ = &node_.AddChild("Piece");
    piece_->Place({0, 0.5f}, {kMargin, 0}, {kPictureSize, kPictureSize});
    piece_->pivot = {0, 0.5f};
    ui::Node& picture = piece_->AddChild("Button");
    picture.Stretch();
    AddPieceImages(picture, &parameters, true, pieceStyle);
    picture.OnClick([this] { ClickOnFigure(); });

    // The width left after the column's start and the right margin: a block 240 wide gives 240 -
    // 100 - 8 = 132.
    const float infoWidth = size.x - kInfoX - kMargin;
    name_ = &ui::AddLabel(node_, "Name", parameters.pieceNameKey, {infoWidth, kNameHeight}, 20);
    name_->Place({0, 0}, {kInfoX, kMargin}, {infoWidth, kNameHeight});
    name_->pivot = {0, 0};
    name_->text->align = ui::HAlign::Left;
    name_->text->bold = true;
    name_->color = textColor;

    powerBlock_ = &node_.AddChild("PowerBlock");
    powerBlock_->Place({0, 0}, {kInfoX, kMargin + kNameHeight}, {infoWidth, kPowerHeight});
    powerBlock_->pivot = {0, 0};
    powerIcon_ = &powerBlock_->AddChild("PowerIcon");
    powerIcon_->Place({0, 0.5f}, {0, 0}, {kPowerHeight - 4, kPowerHeight - 4});
    powerIcon_->pivot = {0, 0.5f};
    powerIcon_->SetImage(kPowerSprite, goldColor);
    power_ = &ui::AddLabel(*powerBlock_, "Power", "Squad_PiecePower",
                           {infoWidth - kPowerHeight, kPowerHeight}, 17);
    // The label starts 26 in, which clears the 22 wide icon by 4, and its width gives up the same
    // 26.
    power_->Place({0, 0.5f}, {kPowerHeight, 0}, {infoWidth - kPowerHeight, kPowerHeight});
    power_->pivot = {0, 0.5f};
    power_->text->align = ui::HAlign::Left;
    power_->color = textColor;

    managePieceAmountBlock_ = &node_.AddChild("ManagePieceAmountBlock");
    // Anchored to the bottom left, with the negative y lifting it one margin, so it keeps to the
    // bottom edge whatever the block's height.
    managePieceAmountBlock_->Place({0, 1}, {kInfoX, -kMargin}, {infoWidth, kAmountHeight});
    managePieceAmountBlock_->pivot = {0, 1};
    caption_ = &ui::AddLabel(*managePieceAmountBlock_, "Caption", "Squad_InSquad",
                             {infoWidth, kCaptionHeight}, 15);
    caption_->Place({0, 0}, {0, 0}, {infoWidth, kCaptionHeight});
    caption_->pivot = {0, 0};
    caption_->text->align = ui::HAlign::Left;
    caption_->color = mainIconColor;
    ui::Node& controls = managePieceAmountBlock_->AddChild("Controls");
    controls.Place({0, 1}, {0, 0}, {infoWidth, kControlSize});
    controls.pivot = {0, 1};
    minus_ =
        &AddAmountControl(controls, "Minus", "-", {0, 0.5f}, [this] { DecreasePieceAmount(); });
    plus_ = &AddAmountControl(controls, "Plus", "+", {1, 0.5f}, [this] { IncreasePieceAmount(); });
    // Takes the room between the two controls: an infoWidth of 132 leaves 132 - 2 * 40 = 52.
    count_ = &ui::AddLabel(controls, "Count", "", {infoWidth - 2 * kControlSize, kControlSize}, 22,
                           true);
    count_->Place({0.5f, 0.5f}, {0, 0}, {infoWidth - 2 * kControlSize, kControlSize});
    count_->text->bold = true;
    count_->color = textColor;
}

// The range is not checked here. Taps stay within it because CheckPieceAmount disables the control
// at its end; any other caller must pass a `dif` that keeps the count in range.
void SGPieceBlock::ChangePieceAmount(int dif) {
    // 1. The sound, the editor's totals, the count.
    if (dif != 0) {
        if (links_.playChangeAmountSound)
            links_.playChangeAmountSound();
        // Called before the count changes, so the hook still sees the old pieceAmount. A plus tap
        // at 2 of 3 passes a pieceAmount of 2 and a `dif` of 1; afterwards the label reads "3/3"
        // and plus is dimmed.
        if (links_.changePieceTotals)
            links_.changePieceTotals(*this, dif);
        pieceAmount += dif;
    }
    // 2-3. The count against the owned count, and the controls that keep it in 0 ... owned.
    count_->SetText(CountOfOwned(pieceAmount, pieceAmountMax));
    CheckPieceAmount();
}

void SGPieceBlock::SetControlEnabled(ui::Node& control, bool enabled) {
    control.opacity = enabled ? kEnabledAlpha : kDisabledAlpha;
    control.interactable = enabled;
    control.blocksTouches = enabled;
}

// With nothing owned, both ends are 0 and both controls are disabled.
void SGPieceBlock::CheckPieceAmount() {
    SetControlEnabled(*minus_, pieceAmount != 0);
    SetControlEnabled(*plus_, pieceAmount != pieceAmountMax);
}

// A kind with no piece in the squad vanishes from the list, which is why the editing layouts
// switch node_ on again.
void SGPieceBlock::ShowBlockNotChangingSquad() {
    node_.SetActive(pieceAmount > 0);
    powerBlock_->SetActive(false);
    managePieceAmountBlock_->SetActive(true);
    caption_->SetKey("Squad_InSquad");
    minus_->SetActive(false);
    plus_->SetActive(false);
    count_->SetActive(true);
    count_->SetText(std::to_string(pieceAmount));
}

void SGPieceBlock::ShowBlockForChangingSquad() {
    node_.SetActive(true);
    managePieceAmountBlock_->SetActive(true);
    powerBlock_->SetActive(true);
    powerIcon_->SetActive(true);
    power_->SetActive(true);
    power_->SetKey("Squad_PiecePower");
    power_->text->args = {std::to_string(piecePower)};
    caption_->SetKey("Squad_InSquadOfOwned");
    // A kind that is not available keeps its name and power but shows neither count nor controls.
    count_->SetActive(isAvailable);
    plus_->SetActive(isAvailable);
    minus_->SetActive(isAvailable);
    // Zero writes the count against the owned count and sets both controls, without the sound or a
    // change of the totals.
    ChangePieceAmount(0);
}

void SGPieceBlock::ShowFixedBlockForChangingSquad(bool showPower) {
    node_.SetActive(true);
    managePieceAmountBlock_->SetActive(true);
    caption_->SetKey("Squad_InSquad");
    plus_->SetActive(false);
    minus_->SetActive(false);
    count_->SetActive(true);
    count_->SetText(std::to_string(pieceAmount));
    powerBlock_->SetActive(true);
    // The power block stays active either way; without showPower its icon is hidden and the power
    // text is replaced.
    powerIcon_->SetActive(showPower);
    if (showPower) {
        power_->SetKey("Squad_PiecePower");
        power_->text->args = {std::to_string(piecePower)};
    } else {
        power_->SetText("");
    }
}

void SGPieceBlock::ClickOnFigure() {
    if (links_.clickOnFigure)
        links_.clickOnFigure(*this);
}

}  // namespace chess
