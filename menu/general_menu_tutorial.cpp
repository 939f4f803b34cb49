// The guide through the menu: tutorial stages 4 (TutorialInfo) to 22 (WhoWhitePlayed). Each
// stage points at one screen element with the overlay's cut-out and shows its comment; the
// advance is attached to the element's control, so it runs after the control's own action.

#include "menu/general_menu_manager.h"
#include "platform/log/log.h"

namespace chess {

using ui::Ease;

namespace {

TutorialStage Next(TutorialStage stage) {
    return static_cast<TutorialStage>(static_cast<int>(stage) + 1);
}

bool IsGuideStage(TutorialStage stage) {
    return stage >= TutorialStage::TutorialInfo && stage <= TutorialStage::WhoWhitePlayed;
}

// Scroll effects: the vertical normalized position of a scroll view, from, to, seconds.
struct ScrollEffect {
    TutorialStage stage;
    bool description;  // the piece description, else the squad list
    float from, to;
    double seconds;
};
constexpr ScrollEffect kScrollEffects[] = {
    {TutorialStage::ShowNewPieceInfo, false, 1, 0.9f, 1.5},
    {TutorialStage::DecreaseBishopAmount, false, 0.9f, 1, 1.5},
    {TutorialStage::CheckDecription, true, 1, -0.3f, 2.5},
};

}  // namespace

GeneralMenuManager::Attach GeneralMenuManager::AttachRule(TutorialStage stage) {
    switch (stage) {
        // Advanced by other means: the reveal panel, the editing mode, a comment's control.
        case TutorialStage::CloseNewPiece:
        case TutorialStage::FuturePieces:
        case TutorialStage::ChangeSquad:
        case TutorialStage::CheckDecription:
        case TutorialStage::SquadResources1:
        case TutorialStage::SquadResources2:
        case TutorialStage::SquadResources3:
            return Attach::None;
        case TutorialStage::NewPieceTab:
        case TutorialStage::StartGameTab:
        case TutorialStage::SaveSquad:
            return Attach::Own;
        default:
            return Attach::FirstChild;
    }
}

ui::Node* GeneralMenuManager::AdvanceControl(TutorialStage stage) const {
    const auto it = targets_.tutorialButtons.find(stage);
    if (it == targets_.tutorialButtons.end() || !it->second)
        return nullptr;
    ui::Node* element = it->second;
    switch (AttachRule(stage)) {
        case Attach::None:
            return nullptr;
        case Attach::Own:
            return element->button ? element : nullptr;
        case Attach::FirstChild:
            if (element->ChildCount() > 0 && element->Child(0).button)
                return &element->Child(0);
            return nullptr;
    }
    return nullptr;
}

void GeneralMenuManager::AttachAdvance(TutorialStage stage) {
    ui::Node* control = AdvanceControl(stage);
    ui::Node& next = n_.tutorialComments.at(stage)->Child(0);
    // The comment's own control advances when the rules attach nothing and no other screen
    // does, or when the element is missing; a comment that is itself the element has it wired.
    const bool byComment = AttachRule(stage) == Attach::None
                               ? !targets_.advancedElsewhere.contains(stage)
                               : control == nullptr || control == &next;
    next.SetActive(byComment);
    if (control && control != &next && !attached_.contains(stage)) {
        attached_.insert(stage);
        control->button->onClick.Add([this] { ChooseNextTutorialButton(); });
    }
}

void GeneralMenuManager::StartTutorial() {
    if (data_.mainData.tutorialStage == TutorialStage::TutorialPassed)
        return;
    n_.TutorialSystem->SetActive(true);
    isNowTutorial_ = true;
    for (const auto& [stage, comment] : n_.tutorialComments)
        AttachAdvance(stage);
    // Lower the stage by one and advance once: the stored stage is shown again.
    data_.mainData.tutorialStage =
        static_cast<TutorialStage>(static_cast<int>(data_.mainData.tutorialStage) - 1);
    ChooseNextTutorialButton();
}

void GeneralMenuManager::ChooseNextTutorialButton() {
    // Step 1. Nothing happens once the guide is over.
    if (!isNowTutorial_)
        return;
    // Step 2. The next stage.
    const TutorialStage s = data_.mainData.tutorialStage;
    const TutorialStage stage = Next(s);
    data_.mainData.tutorialStage = stage;
    log::Debug("Tutorial stage " + std::string(ToName(stage)));

    // Step 3. The fresh FreePiece0 gain block (rebuilt by the tab's own action) is the element
    // of GetNewPiece.
    if (s == TutorialStage::NewPieceTab)
        FindFirstGain();

    // Step 4. Leaving the last stage ends the guide for good.
    if (s == TutorialStage::WhoWhitePlayed) {
        n_.TutorialSystem->SetActive(false);
        isNowTutorial_ = false;
        if (links_.markForSave)
            links_.markForSave();
        log::Debug("Tutorial passed");
        return;
    }

    // Step 5. The squad list's blocks: the Crossbow's piece image and plus, the Bishop's minus.
    if (stage == TutorialStage::ShowNewPieceInfo)
        FindSquadTargets();

    // Step 6. Scroll effects.
    StartScrollEffects(stage);

    // Steps 7 and 8. The cut-out and the comments.
    n_.TutorialSystem->SetActive(true);
    FitCutout();
    ShowComment(s, stage);
    OfferCommentWhenBlocked(stage);
}

void GeneralMenuManager::OfferCommentWhenBlocked(TutorialStage stage) {
    // A control that cannot be pressed now (the plus of a kind not owned, the save of a squad
    // outside its limits) leaves the step to its comment's control.
    const auto comment = n_.tutorialComments.find(stage);
    ui::Node* control = AdvanceControl(stage);
    if (comment == n_.tutorialComments.end() || !control)
        return;
    if (!control->IsActiveInHierarchy() || !control->IsInteractableInHierarchy())
        comment->second->Child(0).SetActive(true);
}

void GeneralMenuManager::FindFirstGain() {
    if (!targets_.findGain)
        return;
    if (ui::Node* gain = targets_.findGain(GainID::FreePiece0)) {
        targets_.tutorialButtons[TutorialStage::GetNewPiece] = gain;
        attached_.erase(TutorialStage::GetNewPiece);
    }
    AttachAdvance(TutorialStage::GetNewPiece);
}

void GeneralMenuManager::OnRewardsTrackRebuilt() {
    if (!isNowTutorial_ || data_.mainData.tutorialStage != TutorialStage::GetNewPiece)
        return;
    FindFirstGain();
    FitCutout();
}

void GeneralMenuManager::FindSquadTargets() {
    if (!targets_.findSquadBlock)
        return;
    ui::Node* crossbow = targets_.findSquadBlock(PieceType::Crossbow);
    ui::Node* bishop = targets_.findSquadBlock(PieceType::Bishop);
    if (!crossbow && targets_.collectionScrollRect) {
        ui::Node* content = targets_.collectionScrollRect->Find("Content");
        if (content && content->ChildCount() > 0)
            crossbow = &content->Child(0);
    }
    const std::pair<TutorialStage, ui::Node*> found[] = {
        {TutorialStage::ShowNewPieceInfo, crossbow ? crossbow->Find("Piece") : nullptr},
        {TutorialStage::DecreaseBishopAmount, bishop ? bishop->FindDeep("Minus") : nullptr},
        {TutorialStage::IncreaseNewPieceAmount, crossbow ? crossbow->FindDeep("Plus") : nullptr},
    };
    for (const auto& [stage, element] : found) {
        if (!element)
            continue;
        targets_.tutorialButtons[stage] = element;
        attached_.erase(stage);
        AttachAdvance(stage);
    }
}

void GeneralMenuManager::StartScrollEffects(TutorialStage stage) {
    for (const ScrollEffect& effect : kScrollEffects) {
        if (effect.stage != stage)
            continue;
        ui::Node* view = effect.description && targets_.pieceDescriptionScrollRect
                             ? targets_.pieceDescriptionScrollRect
                             : targets_.collectionScrollRect;
        if (!view || !view->scrollView)
            continue;
        // The cut-out follows its target to where the scroll has taken it.
        tweens_
            .Value(
                effect.from, effect.to, effect.seconds, Ease::InOutQuad,
                [view](float y) { view->scrollView->normalizedPosition.y = y; }, view)
            .OnComplete([this] { FitCutout(); });
    }
}

ui::Node* GeneralMenuManager::CutoutTarget(TutorialStage stage) const {
    switch (stage) {
        case TutorialStage::TutorialInfo:
        case TutorialStage::GameCyscleInfo:
        case TutorialStage::OtherTabsInfo:
        case TutorialStage::WhoWhitePlayed:
            return nullptr;
        case TutorialStage::FuturePieces:
            return targets_.futurePieces;
        case TutorialStage::CheckDecription:
            return targets_.pieceDescriptionScrollRect ? targets_.pieceDescriptionScrollRect
                                                       : targets_.collectionScrollRect;
        case TutorialStage::SquadResources1:
        case TutorialStage::SquadResources2:
        case TutorialStage::SquadResources3:
            return targets_.squadParameters;
        default:
            break;
    }
    const auto element = targets_.tutorialButtons.find(stage);
    if (element != targets_.tutorialButtons.end() && element->second)
        return element->second;
    const auto area = targets_.areas.find(stage);
    return area != targets_.areas.end() ? area->second : nullptr;
}

void GeneralMenuManager::FitCutout() {
    if (!isNowTutorial_ || !cutout_)
        return;
    const TutorialStage stage = data_.mainData.tutorialStage;
    ui::Node* target = IsGuideStage(stage) ? CutoutTarget(stage) : nullptr;
    if (target && target->IsActiveInHierarchy())
        cutout_->FitTo(*target);
    else
        cutout_->CloseHole();
    const auto comment = n_.tutorialComments.find(stage);
    if (comment != n_.tutorialComments.end() && comment->second->active)
        PlaceCommentClearOfHole(*comment->second);
}

void GeneralMenuManager::ShowComment(TutorialStage previous, TutorialStage stage) {
    if (stage != TutorialStage::TutorialInfo) {
        const auto old = n_.tutorialComments.find(previous);
        if (old != n_.tutorialComments.end())
            old->second->SetActive(false);
    }
    const auto comment = n_.tutorialComments.find(stage);
    if (comment != n_.tutorialComments.end()) {
        comment->second->SetActive(true);
        PlaceCommentClearOfHole(*comment->second);
    }
}

void GeneralMenuManager::PlaceCommentClearOfHole(ui::Node& comment) {
    // The comment stands in its place unless it would cover the element it explains; then it
    // moves above the hole, or below it when there is no room above.
    if (!commentY_)
        commentY_ = comment.position.y;
    comment.position.y = *commentY_;
    const std::optional<ui::Rect> hole = cutout_ ? cutout_->Hole() : std::nullopt;
    if (!hole || !comment.Parent())
        return;
    const ui::Rect rect = comment.WorldRect();
    if (rect.Intersect(*hole).width <= 0 || rect.Intersect(*hole).height <= 0)
        return;
    const ui::Rect area = comment.Parent()->WorldRect();
    constexpr float kGap = 12;
    float top = hole->y - kGap - rect.height;
    if (top < area.y + kMenuHeaderHeight)
        top = hole->y + hole->height + kGap;
    comment.position.y += top - rect.y;
}

}  // namespace chess
