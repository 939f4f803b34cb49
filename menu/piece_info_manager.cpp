/*
 * Builds the piece panel once, hidden, and refills it for each block opened: description, dust
 * amounts, owned count, pictures and, for an available block, the crafting controls. LoadPieceInfo
 * records the open block and its parameters, and the crafting handlers work on that record. A
 * craft passes from CreatePiece or DestroyPiece through its check into ChangePieceDustAmount,
 * which changes stock and dust, updates the block, and then either resets the squad or refreshes
 * the controls and blinks the resources line. The block is held by plain pointer and not owned, so
 * it must stay alive while it is the current one.
 */
#include "menu/piece_info_manager.h"

#include <string>

#include "menu/menu_style.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

constexpr float kMargin = 20;
constexpr float kTitleHeight = 60;
constexpr float kResourcesHeight = 52;
constexpr float kControlHeight = 118;
constexpr float kPictureSize = 56;
constexpr float kRefusalHeight = 44;
constexpr float kSpacing = 8;
// Fade-group alphas of an allowed and a refused crafting control.
constexpr float kAllowedAlpha = 0.3f;
constexpr float kRefusedAlpha = 0.1f;

// A piece picture of the match screen, drawn as a white piece; its kind is set when the panel
// opens.
ui::Node& AddPicture(ui::Node& parent, const char* name, const BoardScreenStyle& style) {
    ui::Node& picture = parent.AddChild(name);
    picture.size = {kPictureSize, kPictureSize};
    picture.layoutElement.preferredWidth = kPictureSize;
    picture.layoutElement.preferredHeight = kPictureSize;
    AddPieceImages(picture, nullptr, true, style);
    return picture;
}

void ShowKind(ui::Node& picture, const PieceTypeParameters& parameters) {
    // The nodes are found by name below a picture made by AddPicture. Background, and Frame below
    // it, must exist there, because both results are dereferenced directly.
    ui::Node& background = *picture.Find("Background");
    background.image->sprite = parameters.pieceBackground;
    background.Find("Frame")->image->sprite = parameters.pieceFrame;
}

ui::Node& AddCraftLabel(ui::Node& parent, const char* name, const char* key, ui::Vec2 size,
                        float fontSize, bool plain = false) {
    ui::Node& label = ui::AddLabel(parent, name, key, size, fontSize, plain);
    label.color = textColor;
    label.layoutElement.preferredWidth = size.x;
    label.layoutElement.preferredHeight = size.y;
    return label;
}

// A crafting control: its picture, what it does and its dust, one under the other.
ui::Node& AddCraftControl(ui::Node& parent, const char* name, float width,
                          std::function<void()> action) {
    ui::Node& control = ui::AddLayout(parent, name, ui::Layout::Axis::Vertical,
                                      {width, kControlHeight}, 2, {0, 0, 6, 6});
    control.layout->childForceExpandHeight = false;
    control.layout->childForceExpandWidth = false;
    control.layout->controlChildWidth = false;
    control.layout->childAlignX = ui::HAlign::Center;
    control.SetImage("", buttonColor);
    control.hitTarget = true;
    control.OnClick(std::move(action));
    return control;
}

// A dust amount after its sign, with no space.
std::string WithSign(char sign, int amount) {
    std::string text(1, sign);
    text += std::to_string(amount);
    return text;
}

// The fade group's alpha dims the control's face; its texts stay readable, so that a refused
// control still says what it would do and in which colour.
void SetControlAllowed(ui::Node& control, bool allowed, bool blocksTouches) {
    control.color.a = allowed ? kAllowedAlpha : kRefusedAlpha;
    control.interactable = allowed;
    control.blocksTouches = blocksTouches;
}

}  // namespace

PieceInfoManager::PieceInfoManager(ui::Node& extraTabs, ui::Vec2 canvasSize, GameData& data,
                                   ui::Tweens& tweens, Scheduler& scheduler, BackendClient* backend,
                                   PieceInfoLinks links, PieceInfoSettings settings,
                                   BoardScreenStyle pieceStyle)
    : data_(data),
      tweens_(tweens),
      scheduler_(scheduler),
      backend_(backend),
      links_(std::move(links)),
      settings_(settings),
      pieceStyle_(pieceStyle) {
    const float w = canvasSize.x, h = canvasSize.y;
    pieceInfoArea_ = &ui::AddPanel(extraTabs, "PieceInfoArea", canvasSize, mainBackgroundColor);
    pieceInfoArea_->Stretch();
    ui::Node& title = ui::AddLabel(*pieceInfoArea_, "Title", "", {w - 160, kTitleHeight}, 28);
    title.Place({0.5f, 0}, {0, 20}, {w - 160, kTitleHeight});
    title.text->bold = true;
    title.color = textColor;
    closeBlock_ = &pieceInfoArea_->AddChild("CloseBlock");
    closeBlock_->Place({1, 0}, {-kMargin, 25}, {110, 50});
    ui::Node& close = ui::AddButton(*closeBlock_, "Close", "UI_Close", {110, 50}, buttonColor);
    close.Stretch();
    // This handler leaves currentPieceBlock_ as it is; HidePieceInfoArea is what clears it.
    close.OnClick([this] {
        if (links_.playMainButtonSound)
            links_.playMainButtonSound();
        if (links_.hideExtraTab)
            links_.hideExtraTab(*pieceInfoArea_);
    });
    description_ = &ui::AddScrollView(*pieceInfoArea_, "Description", {w - 20, h - 100}, 12);
    // The view sits on the panel's bottom edge and is 100 shorter than the canvas, which leaves
    // the strip at the top to the title and the close control.
    description_->Place({0.5f, 1}, {0, 0}, {w - 20, h - 100});
    description_->pivot = {0.5f, 1};
    ui::Node& content = *description_->Find("Content");
    content.layout->childAlignX = ui::HAlign::Center;
    content.layout->childForceExpandWidth = false;
    content.layout->controlChildWidth = false;
    BuildCreateDestroyBlock(content, w - 40);
    pieceInfoArea_->SetActive(false);
    // Created here and not in the initialiser list because it takes the panel, which the lines
    // above have just built. The callback is the way the panel gets shown, so LoadPieceInfo makes
    // no such call itself.
    pieceInfoCreator_.emplace(*pieceInfoArea_, scheduler_, data_, pieceStyle_, canvasSize,
                              [this](ui::Node& area) {
                                  if (links_.showExtraTab)
                                      links_.showExtraTab(area);
                              });
}

// Backend callbacks hold their own share of alive_ and can arrive after this object is gone; the
// cleared flag makes them do nothing. The delayed blink steps capture this, so they are stopped
// here too.
PieceInfoManager::~PieceInfoManager() {
    *alive_ = false;
    routines_.StopAll();
}

void PieceInfoManager::BuildCreateDestroyBlock(ui::Node& content, float width) {
    ui::Node& block = ui::AddLayout(content, "CreateDestroyBlock", ui::Layout::Axis::Vertical,
                                    {width, 0}, kSpacing, {10, 10, 10, 10});
    // The block starts with height 0 and is fitted to its content, since the refusal lines at its
    // end come and go.
    block.layout->fitContent = true;
    block.layout->childForceExpandHeight = false;
    block.SetImage("", blockColor);
    block.hitTarget = false;
    createDestroyBlock_ = &block;
    // Takes off the padding of 10 on either side. On a canvas 720 wide the block is 680 and inner
    // is 660.
    const float inner = width - 20;

    ui::Node& resources = ui::AddLayout(block, "Resources", ui::Layout::Axis::Horizontal,
                                        {inner, kResourcesHeight}, kSpacing);
    resources.layoutElement.preferredHeight = kResourcesHeight;
    resources.layout->childForceExpandWidth = false;
    resources.layout->childAlignY = ui::VAlign::Middle;
    pieceResourcesPicture_ = &AddPicture(resources, "ResourcesPiece", pieceStyle_);
    // The row holds the picture and two labels with two gaps between them. With inner at 660 each
    // label gets (660 - 56 - 16) / 2 = 294, and the parts add up to 660 again.
    const float half = (inner - kPictureSize - 2 * kSpacing) / 2;
    resourcesPieceAmount_ = &AddCraftLabel(resources, "ResourcesPieceAmount", "Craft_Owned",
                                           {half, kResourcesHeight}, 22);
    resourcesDustAmount_ =
        &AddCraftLabel(resources, "ResourcesDustAmount", "Menu_Dust", {half, kResourcesHeight}, 22);

    ui::Node& controls = ui::AddLayout(block, "Controls", ui::Layout::Axis::Horizontal,
                                       {inner, kControlHeight}, 2 * kSpacing);
    controls.layoutElement.preferredHeight = kControlHeight;
    controls.layout->childForceExpandWidth = false;
    // One gap of twice the usual spacing separates the two controls, so an inner width of 660
    // gives each of them 322.
    const float controlWidth = (inner - 2 * kSpacing) / 2;
    const ui::Vec2 textSize{controlWidth, 24};
    destroyCG_ = &AddCraftControl(controls, "Destroy", controlWidth, [this] { DestroyPiece(); });
    pieceDestroyPicture_ = &AddPicture(*destroyCG_, "Picture", pieceStyle_);
    destroyPieceText_ =
        &AddCraftLabel(*destroyCG_, "DestroyPieceText", "Craft_Destroy", textSize, 20);
    destroyDustText_ = &AddCraftLabel(*destroyCG_, "DestroyDustText", "", textSize, 20, true);
    createCG_ = &AddCraftControl(controls, "Create", controlWidth, [this] { CreatePiece(); });
    pieceCreatePicture_ = &AddPicture(*createCG_, "Picture", pieceStyle_);
    createPieceText_ = &AddCraftLabel(*createCG_, "CreatePieceText", "Craft_Create", textSize, 20);
    createDustText_ = &AddCraftLabel(*createCG_, "CreateDustText", "", textSize, 20, true);
    for (ui::Node* text : {destroyPieceText_, destroyDustText_, createPieceText_, createDustText_})
        text->text->bold = true;

    // Going over the addresses of the two members lets one body create both labels and store each
    // in its own field; comparing the address tells which name to use. The texts stay empty until
    // CheckPieceInfoConstraints sets a reason.
    for (ui::Node** refusal : {&destroyRefusal_, &createRefusal_}) {
        *refusal =
            &AddCraftLabel(block, refusal == &destroyRefusal_ ? "DestroyRefusal" : "CreateRefusal",
                           "", {inner, kRefusalHeight}, 17);
        (*refusal)->text->wrap = true;
        (*refusal)->text->align = ui::HAlign::Left;
        (*refusal)->color = warningColor;
    }
}

int PieceInfoManager::OwnedCount() const {
    // A kind with no entry in the stock counts as none owned.
    const int* owned = data_.piecesInStock.pieceTypeAmount.get(currentPieceType_);
    return owned ? *owned : 0;
}

int PieceInfoManager::CreateCost() const {
    // The 0 serves the display when the rareness has no parameters. It does not make the piece
    // free, because CanCreate refuses that case separately.
    return currentRarenessTypeParameters_ ? currentRarenessTypeParameters_->createCost : 0;
}

int PieceInfoManager::DestroyValue() const {
    return currentRarenessTypeParameters_ ? currentRarenessTypeParameters_->destroyValue : 0;
}

void PieceInfoManager::LoadPieceInfo(SGPieceBlock& block) {
    // 1. The open kind and its parameters.
    const PieceTypeParameters* parameters =
        data_.allPieceTypeParameters.piecesParameters.get(block.pieceType);
    // Returns before a member has changed, so the kind opened earlier remains the current one.
    if (!parameters) {
        log::Debug("PieceInfoManager: the kind has no parameters");
        return;
    }
    // The current members are set first because DestroyValue, CreateCost and
    // CheckPieceInfoConstraints read them instead of taking arguments. Filling the texts earlier
    // would show the dust of the kind opened before.
    currentPieceBlock_ = &block;
    currentPieceType_ = block.pieceType;
    currentPieceTypeParameters_ = parameters;
    currentRarenessTypeParameters_ =
        data_.allRarenessTypeParameters.allRarenessTypeParameters.get(parameters->rarenessType);
    // 2. The description, which also slides the panel in.
    pieceInfoCreator_->GenerateDescription(*parameters);
    // 3-5. Dust of each control, the resources line and the pictures.
    destroyDustText_->SetText(WithSign('+', DestroyValue()));
    // A create cost of 40 reads "-40". Without parameters for the rareness the two texts read "+0"
    // and "-0".
    createDustText_->SetText(WithSign('-', CreateCost()));
    // The block's pieceAmountMax serves as the owned count here; a craft moves it and the stock by
    // the same difference.
    ShowResources(block.pieceAmountMax, data_.mainData.dustAmount);
    for (ui::Node* picture : {pieceDestroyPicture_, pieceCreatePicture_, pieceResourcesPicture_})
        ShowKind(*picture, *parameters);
    // 6. Crafting for the editable kinds only.
    createDestroyBlock_->SetActive(block.isAvailable);
    if (block.isAvailable)
        CheckPieceInfoConstraints();
}

bool PieceInfoManager::CanDestroy() const {
    const int owned = OwnedCount();
    if (owned == 0)
        return false;
    const int* limit = data_.destroyConstraints.pieceTypeAmount.get(currentPieceType_);
    // With a limit of 8, owning 9 allows one destroy and owning 8 refuses the next. A kind without
    // a limit can go down to 0.
    return !(limit && owned == *limit);
}

bool PieceInfoManager::CanCreate() const {
    // Dust equal to the cost is enough: 40 dust pays a cost of 40 and leaves 0.
    return currentRarenessTypeParameters_ && data_.mainData.dustAmount >= CreateCost();
}

void PieceInfoManager::CheckPieceInfoConstraints() {
    const bool destroy = CanDestroy();
    // The warning colour marks what stands in the way: the piece line when a destroy is refused,
    // the dust line when a create is.
    destroyPieceText_->color = destroy ? mainIconColor : warningColor;
    // Destroy passes its state for both flags, so when refused it also stops blocking touches.
    // Create goes on blocking them even while refused.
    SetControlAllowed(*destroyCG_, destroy, destroy);
    const bool create = CanCreate();
    createDustText_->color = create ? settings_.normalDustColor : warningColor;
    SetControlAllowed(*createCG_, create, true);
    // Why a control is refused, in the player's language.
    destroyRefusal_->SetActive(!destroy);
    if (!destroy) {
        // The limit is looked up again because CanDestroy answers only yes or no. Owning none is
        // tested first, so a limited kind with no pieces left shows Craft_NoneOwned, and the test
        // for a missing limit keeps the dereference below valid.
        const int* limit = data_.destroyConstraints.pieceTypeAmount.get(currentPieceType_);
        if (OwnedCount() == 0 || !limit) {
            destroyRefusal_->SetKey("Craft_NoneOwned");
        } else {
            destroyRefusal_->SetKey("Craft_KeepAtLeast");
            destroyRefusal_->text->args = {std::to_string(*limit)};
        }
    }
    createRefusal_->SetActive(!create);
    if (!create) {
        createRefusal_->SetKey("Craft_NotEnoughDust");
        createRefusal_->text->args = {std::to_string(CreateCost())};
    }
}

void PieceInfoManager::CreatePiece() {
    // The conditions are tested at the press itself and not left to the control's state.
    // ChangePieceDustAmount relies on this: it dereferences the block unchecked, and the cost it
    // takes off is at most the dust there is. With 50 dust and a cost of 40, one create leaves 10
    // and a second press does nothing.
    if (currentPieceBlock_ && CanCreate())
        ChangePieceDustAmount(1, -CreateCost());
}

void PieceInfoManager::DestroyPiece() {
    // Mirrors CreatePiece with the signs turned: one piece leaves the stock and its destroy value
    // is added to the dust.
    if (currentPieceBlock_ && CanDestroy())
        ChangePieceDustAmount(-1, DestroyValue());
}

void PieceInfoManager::HidePieceInfoArea() {
    // Hides the panel at once, without the slide of the close control. With the block cleared, a
    // later CreatePiece or DestroyPiece does nothing until LoadPieceInfo sets another.
    pieceInfoArea_->SetActive(false);
    currentPieceBlock_ = nullptr;
}

void PieceInfoManager::ChangePieceDustAmount(int pieceDiff, int dustDiff) {
    // 1. The stored data changes first, marked for the cloud save.
    if (links_.playMainButtonSound)
        links_.playMainButtonSound();
    // Both amounts change before markForSave is called, so a save begun from that hook would hold
    // the piece and its dust together.
    data_.piecesInStock.pieceTypeAmount[currentPieceType_] += pieceDiff;
    data_.mainData.dustAmount += dustDiff;
    if (links_.markForSave)
        links_.markForSave();
    log::Debug("Piece " + std::string(ToName(currentPieceType_)) +
               (pieceDiff > 0 ? " created" : " destroyed"));
    // 2. The block's owned count.
    SGPieceBlock& block = *currentPieceBlock_;
    // The block follows the stock by the same difference, so 5 owned becomes 6 or 4. This comes
    // before ChangePieceAmount and resourcesChanged so that both run with the new count in place.
    block.pieceAmountMax += pieceDiff;
    block.ChangePieceAmount(0);
    if (links_.resourcesChanged)
        links_.resourcesChanged();
    // 3. The event, once the menu guide is passed.
    if (data_.mainData.tutorialStage == TutorialStage::TutorialPassed && backend_) {
        // The callbacks capture the shared flag and not this, since the answer can outlive the
        // panel. They only log: a failed write does not undo the craft.
        backend_->WritePlayerEvent(
            "PieceChanged", {{"pieceType", ToNumber(currentPieceType_)}, {"pieceDiff", pieceDiff}},
            [alive = alive_] {
                if (*alive)
                    log::Debug("Event piece changed");
            },
            [alive = alive_](const BackendError& error) {
                if (*alive)
                    log::Debug("Error: " + error.GenerateErrorReport());
            });
    }
    // 4. A squad that held the piece destroyed goes back to the default squad; the refresh
    // that follows closes the panel.
    if (block.pieceAmount > block.pieceAmountMax) {
        // With 3 in the squad and 3 owned, a destroy leaves 3 above 2 and leads here. A create
        // cannot cause this by itself, as it only raises the owned count.
        if (links_.makeSquadDefault)
            links_.makeSquadDefault();
        // Leaves at once because the reset can close the panel and clear currentPieceBlock_; the
        // block must not be used after that hook, and there is no open panel left to blink.
        return;
    }
    // 5. The controls, then the resources line blinks into its new values.
    CheckPieceInfoConstraints();
    // The controls already show the new state at this point, while the resources line keeps its
    // old numbers until the blink's last step.
    BlinkResources();
}

void PieceInfoManager::BlinkResources() {
    const double step = settings_.resourcesAnimationSpeed;
    // The lambda keeps its own copy of step, and each delayed routine keeps its own copy of the
    // lambda, because these locals are gone by the time the routines run.
    const auto fade = [this, step](float to) {
        tweens_.Fade(*resourcesPieceAmount_, to, step);
        tweens_.Fade(*resourcesDustAmount_, to, step);
    };
    fade(0);
    // With a step of 0.2 seconds the labels fade out at 0, in at 0.2 and out at 0.4. At 0.6 they
    // are faded out, so the numbers are exchanged unseen, and the last fade in ends at 0.8.
    routines_.Add(scheduler_.After(step, [fade] { fade(1); }));
    routines_.Add(scheduler_.After(2 * step, [fade] { fade(0); }));
    routines_.Add(scheduler_.After(3 * step, [this, fade] {
        // The amounts are read when this step runs, not at the press, so blinks that overlap after
        // quick presses still write the latest values.
        ShowResources(OwnedCount(), data_.mainData.dustAmount);
        fade(1);
    }));
}

void PieceInfoManager::ShowResources(int pieceAmount, int dustAmount) {
    // Only the arguments change; the text keys given when the labels were built stay in place.
    resourcesPieceAmount_->text->args = {std::to_string(pieceAmount)};
    resourcesDustAmount_->text->args = {std::to_string(dustAmount)};
}

}  // namespace chess
