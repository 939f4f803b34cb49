/*
 * Builds the squad editor's nodes once, then switches them between viewing the stored squad and
 * editing it. A mode change follows one path: the column fades out, its contents change while
 * unseen, and after a short delay the list scrolls to its top and fades back in. During editing
 * the counts live in the piece blocks, which report changes so that the totals, the limit texts
 * and the save control follow. The squad record takes those counts at a save, so cancelling is a
 * plain rebuild from the record. Blocks must be built before amounts are loaded, because the
 * totals are summed over them.
 */
#include "menu/collection_manager.h"

#include <string>

#include "menu/menu_style.h"
#include "menu/tab_layout.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;
constexpr float kWidth = kTabContentWidth;

constexpr float kBlockSpacing = 8;
constexpr float kBlockHeight = 132;
// Two blocks and the gap between them fill a row exactly: 2 * kBlockWidth + 8 = kWidth.
constexpr float kBlockWidth = (kWidth - kBlockSpacing) / 2;
constexpr float kRuleHeight = 26;
constexpr float kFadeHeight = 16;
constexpr float kButtonHeight = 60;
constexpr double kNormalizeDelaySeconds = 0.05;

using Entry = std::pair<PieceType, int>;  // a kind and its value

// The stable three-way partition sort of the display order: the first entry is the pivot,
// entries below, equal to and above its value keep their list order in their part.
std::vector<Entry> QuickSortPieceTypes(const std::vector<Entry>& entries) {
    // The pivot itself lands in the equal part, so the parts below and above are shorter than the
    // input and the recursion ends at lists of one entry or none. Values 50, 30, 50, 90 split at
    // 50 into {30}, {50, 50} and {90}.
    if (entries.size() <= 1)
        return entries;
    const int pivot = entries.front().second;
    std::vector<Entry> less, equal, greater;
    for (const Entry& e : entries)
        (e.second < pivot ? less : e.second == pivot ? equal : greater).push_back(e);
    std::vector<Entry> sorted = QuickSortPieceTypes(less);
    sorted.insert(sorted.end(), equal.begin(), equal.end());
    const std::vector<Entry> above = QuickSortPieceTypes(greater);
    sorted.insert(sorted.end(), above.begin(), above.end());
    return sorted;
}

// A kind without an entry counts as 0; the lookup adds nothing to the record.
int AmountIn(const PiecesAmount& record, PieceType type) {
    const int* amount = record.pieceTypeAmount.get(type);
    return amount ? *amount : 0;
}

// Sums value times amount: two pieces of value 30 and one of 50 give 110. The King and the pawns
// are skipped, so the caller adds kPawnRowPower before comparing with maxSquadPower. A kind
// missing from the tables adds nothing.
int PowerOf(const PiecesAmount& squad, const AllPieceTypeParameters& parameters) {
    int power = 0;
    for (const auto& [type, amount] : squad.pieceTypeAmount) {
        if (type == PieceType::King || type == PieceType::Pawn)
            continue;
        if (const PieceTypeParameters* p = parameters.piecesParameters.get(type))
            power += p->value * amount;
    }
    return power;
}

ui::Node& AddRule(ui::Node& parent, const char* name, const char* key) {
    ui::Node& rule = AddTabLine(parent, name, key, kRuleHeight, 16);
    rule.text->wrap = true;
    return rule;
}

// Both anchors lie on one edge, 0 for the top and 1 for the bottom, and span the full width, so a
// width of 0 means as wide as the view. The pivot has the same y, which keeps the strip inside the
// view instead of straddling its edge.
ui::Node& AddFade(ui::Node& view, const char* name, float anchorY) {
    ui::Node& fade = view.AddChild(name);
    fade.anchorMin = {0, anchorY};
    fade.anchorMax = {1, anchorY};
    fade.pivot = {0.5f, anchorY};
    fade.size = {0, kFadeHeight};
    fade.SetImage("", {blockColor.r, blockColor.g, blockColor.b, 0.7f});
    // The strip lies over the list: touches must reach the blocks under it, and the layout must
    // not give it a place of its own.
    fade.hitTarget = false;
    fade.layoutElement.ignoreLayout = true;
    return fade;
}

}  // namespace

std::vector<PieceType> SquadDisplayOrder(const AllPieceTypeParameters& parameters,
                                         const PiecesAmount& squad, const PiecesAmount& stock) {
    // 1-2. The kinds by value, equal values in their stored order.
    std::vector<Entry> entries;
    for (const auto& [type, p] : parameters.piecesParameters)
        entries.emplace_back(type, p.value);
    const std::vector<Entry> sorted = QuickSortPieceTypes(entries);
    // 3. In the squad, owned only, not owned.
    std::vector<PieceType> inSquad, owned, others;
    for (const auto& [type, value] : sorted) {
        if (type == PieceType::King || type == PieceType::Pawn)
            continue;
        // The squad is asked before the stock, so a kind found in both goes to the squad group.
        // The walk is in value order, which keeps each group sorted: with values 20 not owned, 30
        // owned and 50 in the squad, the order after the fixed pair is 50, 30, 20.
        if (AmountIn(squad, type) > 0)
            inSquad.push_back(type);
        else if (AmountIn(stock, type) > 0)
            owned.push_back(type);
        else
            others.push_back(type);
    }
    // 4. The King and the Pawn first.
    std::vector<PieceType> order{PieceType::King, PieceType::Pawn};
    // The King and the Pawn are in the order even when the tables lack them, so a kind has to be
    // looked up before its parameters are used.
    for (const auto* group : {&inSquad, &owned, &others})
        order.insert(order.end(), group->begin(), group->end());
    return order;
}

// The button handlers capture this, so the object must stay where it was built. The list has no
// blocks until the first RefreshCollection.
CollectionManager::CollectionManager(ui::Node& startGameArea, GameData& data, ui::Tweens& tweens,
                                     Scheduler& scheduler, CollectionLinks links,
                                     CollectionSettings settings, BoardScreenStyle pieceStyle)
    : data_(data),
      tweens_(tweens),
      scheduler_(scheduler),
      links_(std::move(links)),
      settings_(settings),
      pieceStyle_(pieceStyle) {
    column_ = &AddTabColumn(startGameArea);
    AddTabTitle(*column_, "Menu_SquadTitle");
    rating_ = &AddTabLine(*column_, "Rating", "Menu_Rating");
    dust_ = &AddTabLine(*column_, "Dust", "Menu_Dust");

    squadParameters_ = &ui::AddLayout(*column_, "SquadParameters", ui::Layout::Axis::Vertical,
                                      {kWidth, 0}, 0, {10, 10, 8, 8});
    squadParameters_->layout->fitContent = true;
    squadParameters_->layout->childForceExpandHeight = false;
    squadParameters_->SetImage("", blockColor);
    squadParameters_->hitTarget = false;
    piecesAmountAndMax_ = &AddTabLine(*squadParameters_, "Count", "Menu_SquadCount");
    piecesPowerAndMax_ = &AddTabLine(*squadParameters_, "Power", "Squad_Power");
    constraintsBlock_ = &ui::AddLayout(*squadParameters_, "ConstraintsBlock",
                                       ui::Layout::Axis::Vertical, {kWidth, 2 * kRuleHeight});
    constraintsBlock_->layoutElement.preferredHeight = 2 * kRuleHeight;
    countRule_ = &AddRule(*constraintsBlock_, "CountRule", "Squad_CountRule");
    powerRule_ = &AddRule(*constraintsBlock_, "PowerRule", "Squad_PowerRule");

    collectionScrollRect_ =
        &ui::AddScrollView(*column_, "Collection", {kWidth, 400}, kBlockSpacing);
    // The list takes the height that the other parts of the column leave over.
    collectionScrollRect_->layoutElement.flexibleHeight = 1;
    collectionScrollRect_->SetImage("", blockColor);
    contentPieceBlocks_ = collectionScrollRect_->Find("Content");
    contentPieceBlocks_->layout->padding = {0, 0, kBlockSpacing, kBlockSpacing};
    topFade_ = &AddFade(*collectionScrollRect_, "TopFade", 0);
    bottomFade_ = &AddFade(*collectionScrollRect_, "BottomFade", 1);

    changeSquadButton_ = &ui::AddButton(*column_, "ChangeSquad", "Squad_Change",
                                        {kWidth, kButtonHeight}, buttonColor);
    changeSquadButton_->OnClick([this] { ChangeSquad(); });
    // No click handler is set here; the node is handed out through playButton().
    playButton_ = &ui::AddButton(*column_, "Play", "UI_Play", {kWidth, kButtonHeight}, goodColor);
    editingControls_ = &ui::AddLayout(*column_, "EditingControls", ui::Layout::Axis::Horizontal,
                                      {kWidth, kButtonHeight}, kBlockSpacing);
    cancelButton_ = &ui::AddButton(*editingControls_, "Cancel", "Squad_Cancel",
                                   {kBlockWidth, kButtonHeight}, warningColor);
    cancelButton_->OnClick([this] { CancelChanges(); });
    confirmSquadChangesButton_ = &ui::AddButton(*editingControls_, "Save", "Squad_Save",
                                                {kBlockWidth, kButtonHeight}, goodColor);
    confirmSquadChangesButton_->OnClick([this] { SaveSquad(); });
    // The save control keeps its place in the row while it is hidden.
    editingControls_->layout->childForceExpandWidth = false;
    // The mode switch touches the buttons, the rules and the fades, so it has to come after their
    // creation.
    SetSquadChangingMode(false);
}

// A delayed NormalizePosition captures this, so pending ones are stopped before the members it
// uses are destroyed.
CollectionManager::~CollectionManager() {
    routines_.StopAll();
}

// Searches the full list, so the King and the Pawn are found too. The pointer holds until the next
// LoadPiecesBlocks, which destroys the blocks.
SGPieceBlock* CollectionManager::BlockOf(PieceType type) const {
    for (const auto& block : blocks_)
        if (block->pieceType == type)
            return block.get();
    return nullptr;
}

void CollectionManager::ShowPlayerResources() {
    rating_->text->args = {std::to_string(data_.userData.rate)};
    dust_->text->args = {std::to_string(data_.mainData.dustAmount)};
}

// Unsaved edits are lost here, since the counts are read back from the records. LoadPiecesAmounts
// has to run before the power check, which reads the totals it sums.
void CollectionManager::RefreshCollection() {
    // 1. Viewing mode, the piece panel closed.
    SetSquadChangingMode(false);
    if (links_.hidePieceInfoArea)
        links_.hidePieceInfoArea();
    ShowPlayerResources();
    // 2. Order, blocks, counts.
    LoadPiecesBlocks(LoadPiecesOrder());
    LoadPiecesAmounts();
    // 3. A stored squad over the power limit gives way to the default squad.
    const int maxPower = data_.allPieceTypeParameters.maxSquadPower;
    // The pawn row counts towards the limit: with a limit of 300, a squad worth 240 makes 320 and
    // is replaced if the default squad's 200 + 80 = 280 fits.
    if (PowerWithPawns() > maxPower) {
        const int defaultPower =
            PowerOf(data_.defaultSquad, data_.allPieceTypeParameters) + kPawnRowPower;
        // MakeSquadDefault ends in another refresh, so putting in a squad that still breaks the
        // limit would repeat the fade and the refresh without end.
        if (data_.piecesInSquad == data_.defaultSquad || defaultPower > maxPower) {
            // Replacing it again would not help: the squad stays until the limits change.
            log::Debug("The default squad exceeds the squad power limit");
        } else {
            MakeSquadDefault();
            // The refresh started by the replacement will hide the rows and fade the list in, so
            // this one stops here.
            return;
        }
    }
    // 4. Empty rows hidden; the list to its top and faded in.
    HideEmptyRaws();
    routines_.Add(scheduler_.After(kNormalizeDelaySeconds, [this] { NormalizePosition(); }));
}

// The callback runs when the column has reached opacity 0. Whatever it does has to lead to
// NormalizePosition, which raises the opacity again; otherwise the column stays invisible.
void CollectionManager::FadeOutThen(std::function<void()> then) {
    tweens_.Fade(*column_, 0, settings_.smoothCollectionShowSpeed).OnComplete(std::move(then));
}

void CollectionManager::RefreshCollectionWithHide() {
    FadeOutThen([this] { RefreshCollection(); });
}

// isChangingSquad_ stays false until the fade has ended and ChangingSquad sets it.
void CollectionManager::ChangeSquad() {
    FadeOutThen([this] { ChangingSquad(); });
}

// Nothing has to be undone: the edits live in the blocks, and the refresh makes new blocks from
// the stored squad.
void CollectionManager::CancelChanges() {
    if (links_.playMainButtonSound)
        links_.playMainButtonSound();
    RefreshCollectionWithHide();
}

// Expects both limits to hold and does not test them: ShowTotals hides the save control while
// either is broken.
void CollectionManager::SaveSquad() {
    // 1-2. Every editable kind's count, zeros included; the King 1 and the pawns unstored.
    if (links_.playMainButtonSound)
        links_.playMainButtonSound();
    // Clearing first drops the entries of kinds that have no block in the current list.
    data_.piecesInSquad.pieceTypeAmount.clear();
    for (const SGPieceBlock* block : collectionPieceBlocks_)
        data_.piecesInSquad.pieceTypeAmount[block->pieceType] = block->pieceAmount;
    data_.piecesInSquad.pieceTypeAmount[PieceType::Pawn] = 0;
    data_.piecesInSquad.pieceTypeAmount[PieceType::King] = 1;
    // 3-4. Saved by the cloud save; the list rebuilt from it.
    if (links_.markForSave)
        links_.markForSave();
    log::Debug("Squad saved");
    RefreshCollectionWithHide();
}

// Leaves the stock alone and does not test the power limit; the refresh at its end does that for
// the new squad.
void CollectionManager::MakeSquadDefault() {
    data_.piecesInSquad.pieceTypeAmount.clear();
    for (const auto& [type, amount] : data_.defaultSquad.pieceTypeAmount)
        data_.piecesInSquad.pieceTypeAmount[type] = amount;
    if (links_.markForSave)
        links_.markForSave();
    log::Debug("Squad made default");
    RefreshCollectionWithHide();
}

// The amount is a change, not a new count: from 8 pieces and power 240, -1 of a piece worth 30
// leaves 7 and 210. LoadPiecesAmounts passes a block's whole count to build the totals up.
void CollectionManager::ChangePieceTotals(SGPieceBlock& pieceBlock, int amount) {
    // 1. The totals.
    piecesAmount_ += amount;
    piecesPower_ += amount * pieceBlock.piecePower;
    ShowTotals();
}

void CollectionManager::ShowTotals() {
    // 2-3. The texts, each in the warning colour while its limit is broken, and the rule
    // that is broken says why the squad cannot be saved.
    const int maxPower = data_.allPieceTypeParameters.maxSquadPower;
    // The count must match exactly, so 7/8 breaks the rule just as 9/8 does.
    const bool countFits = piecesAmount_ == settings_.maxPiecesAmount;
    // Reaching the limit still fits: under a limit of 300, pieces worth 220 show as 300/300, while
    // 221 breaks the rule.
    const bool powerFits = PowerWithPawns() <= maxPower;
    piecesAmountAndMax_->text->args = {std::to_string(piecesAmount_) + "/" +
                                       std::to_string(settings_.maxPiecesAmount)};
    piecesPowerAndMax_->text->args = {std::to_string(PowerWithPawns()) + "/" +
                                      std::to_string(maxPower)};
    piecesAmountAndMax_->color = countFits ? mainIconColor : warningColor;
    piecesPowerAndMax_->color = powerFits ? goldColor : warningColor;
    countRule_->text->args = {std::to_string(settings_.maxPiecesAmount)};
    powerRule_->text->args = {std::to_string(maxPower)};
    countRule_->color = countFits ? textColor : warningColor;
    powerRule_->color = powerFits ? textColor : warningColor;
    // 4. Saved only while both hold.
    confirmSquadChangesButton_->SetActive(countFits && powerFits);
}

// Switches the controls around the list and leaves the blocks to the callers. The save control
// sits inside editingControls_ and keeps the state ShowTotals gave it.
void CollectionManager::SetSquadChangingMode(bool changing) {
    isChangingSquad_ = changing;
    playButton_->SetActive(!changing);
    changeSquadButton_->SetActive(!changing);
    editingControls_->SetActive(changing);
    constraintsBlock_->SetActive(changing);
    topFade_->SetActive(changing);
    bottomFade_->SetActive(changing);
}

std::vector<PieceType> CollectionManager::LoadPiecesOrder() const {
    return SquadDisplayOrder(data_.allPieceTypeParameters, data_.piecesInSquad,
                             data_.piecesInStock);
}

void CollectionManager::LoadPiecesBlocks(const std::vector<PieceType>& order) {
    // 1. Every row goes, last first.
    for (size_t i = contentPieceBlocks_->ChildCount(); i-- > 0;)
        contentPieceBlocks_->Child(i).Destroy();
    // These raw pointers refer to blocks owned by blocks_, so they have to be dropped together
    // with it.
    collectionPieceBlocks_.clear();
    blocks_.clear();
    kingBlock_ = pawnBlock_ = nullptr;
    // 2-4. Two blocks a row; the first row holds the King and the Pawn.
    SGPieceBlock::Links blockLinks;
    // The blocks call back through this, which outlives them because blocks_ is a member.
    blockLinks.changePieceTotals = [this](SGPieceBlock& block, int amount) {
        ChangePieceTotals(block, amount);
    };
    blockLinks.clickOnFigure = [this](SGPieceBlock& block) {
        if (links_.loadPieceInfo)
            links_.loadPieceInfo(block);
    };
    blockLinks.playChangeAmountSound = [this] {
        if (links_.playSound)
            links_.playSound(settings_.changeAmountSound);
    };
    ui::Node* row = nullptr;
    for (size_t index = 0; index < order.size(); ++index) {
        const PieceType type = order[index];
        const PieceTypeParameters* parameters =
            data_.allPieceTypeParameters.piecesParameters.get(type);
        if (!parameters)
            continue;  // the King or the Pawn missing from the tables
        if (index % 2 == 0) {
            row = &ui::AddLayout(*contentPieceBlocks_, "Row", ui::Layout::Axis::Horizontal,
                                 {kWidth, kBlockHeight}, kBlockSpacing);
            // Without forced expansion a lone block in the last row keeps its half width.
            row->layout->childForceExpandWidth = false;
            row->layoutElement.preferredHeight = kBlockHeight;
        }
        blocks_.push_back(std::make_unique<SGPieceBlock>(
            *row, type, *parameters, ui::Vec2{kBlockWidth, kBlockHeight}, pieceStyle_, blockLinks));
        // The block has its own heap allocation, so this pointer stays valid while blocks_ grows.
        SGPieceBlock* block = blocks_.back().get();
        if (type == PieceType::King)
            kingBlock_ = block;
        else if (type == PieceType::Pawn)
            pawnBlock_ = block;
        else
            collectionPieceBlocks_.push_back(block);
    }
}

void CollectionManager::LoadPiecesAmounts() {
    // 1. The King.
    piecesAmount_ = 1;
    // The King adds a piece but no power; PowerWithPawns adds the pawn row later.
    piecesPower_ = 0;
    // 2. The editable kinds, a missing entry counting as 0.
    for (SGPieceBlock* block : collectionPieceBlocks_) {
        int& inSquad = data_.piecesInSquad.pieceTypeAmount[block->pieceType];
        int& inStock = data_.piecesInStock.pieceTypeAmount[block->pieceType];
        block->pieceAmount = inSquad;
        block->pieceAmountMax = inStock;
        block->isAvailable = true;
        // The block is told to show itself after its count and maximum are set.
        block->ShowBlockNotChangingSquad();
        // Adds up from the King alone: 3 pieces worth 30 and 4 worth 20 give 1 + 3 + 4 = 8 pieces
        // and 90 + 80 = 170 power, shown as 250 with the pawn row.
        ChangePieceTotals(*block, inSquad);
    }
    // The loop has already shown the totals after each block; this call covers a list without
    // editable kinds.
    ShowTotals();
    // 3. The fixed blocks.
    for (auto [block, amount] : {std::pair{kingBlock_, 1}, std::pair{pawnBlock_, 8}}) {
        // Null when the tables hold no such kind.
        if (!block)
            continue;
        block->pieceAmount = block->pieceAmountMax = amount;
        block->isAvailable = false;
        block->ShowBlockNotChangingSquad();
    }
}

// Walks from the last row so that destroying one does not shift the rows still to be visited.
void CollectionManager::HideEmptyRaws() {
    for (size_t i = contentPieceBlocks_->ChildCount(); i-- > 0;) {
        ui::Node& row = contentPieceBlocks_->Child(i);
        if (row.ChildCount() == 0) {
            row.Destroy();
            continue;
        }
        // A missing second block counts as hidden, so a row stays visible while at least one of
        // its blocks is active.
        const bool secondHidden = row.ChildCount() < 2 || !row.Child(1).active;
        row.SetActive(row.Child(0).active || !secondHidden);
    }
}

// Runs once the column has faded out. The blocks of the last refresh are reused, so editing starts
// from the stored counts and the totals already summed.
void CollectionManager::ChangingSquad() {
    // 2. The editing controls instead of the play and change controls.
    if (links_.playMainButtonSound)
        links_.playMainButtonSound();
    SetSquadChangingMode(true);
    // 3-4. Every block for editing; the King and the Pawn with their fixed counts.
    for (SGPieceBlock* block : collectionPieceBlocks_)
        block->ShowBlockForChangingSquad();
    if (kingBlock_)
        kingBlock_->ShowFixedBlockForChangingSquad(false);
    if (pawnBlock_)
        pawnBlock_->ShowFixedBlockForChangingSquad(true);
    // 5. Every row again.
    for (size_t i = 0; i < contentPieceBlocks_->ChildCount(); ++i)
        contentPieceBlocks_->Child(i).SetActive(true);
    // 6. The list to its top and faded in.
    routines_.Add(scheduler_.After(kNormalizeDelaySeconds, [this] { NormalizePosition(); }));
}

void CollectionManager::NormalizePosition() {
    // In y, 1 is the top of the list. The jump is made before the fade-in, while the column is
    // still unseen.
    collectionScrollRect_->scrollView->normalizedPosition = {0, 1};
    tweens_.Fade(*column_, 1, settings_.smoothCollectionShowSpeed).OnComplete([this] {
        CheckTutorial();
    });
}

// Runs after each fade-in, so the stage test keeps ordinary refreshes from moving the guide on.
void CollectionManager::CheckTutorial() {
    if (data_.mainData.tutorialStage != TutorialStage::ChangeSquad)
        return;
    // Without the hook a slide counts as completed.
    if (links_.isAnimationCompleted && !links_.isAnimationCompleted())
        return;
    if (links_.chooseNextTutorialButton)
        links_.chooseNextTutorialButton();
}

}  // namespace chess
