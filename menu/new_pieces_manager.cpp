/*
 * Draws a piece, adds it to the stock and reveals it, and can chain further draws from the close
 * of a reveal. GetPiece opens the panel, CloseNewPieceArea starts its hide, and
 * OnNewPieceAreaClosed runs when the hide ends and schedules GetPiece again while extraPieceCount_
 * is above 0. The flag closing_ is set when a hide starts and cleared when it ends or another
 * reveal opens.
 */
#include "menu/new_pieces_manager.h"

#include "menu/call_hook.h"
#include "platform/log/log.h"

namespace chess {

NewPiecesManager::NewPiecesManager(NewPieceAreaNodes nodes, GameData& data, Scheduler& scheduler,
                                   Random& random, ButtlePassManager& buttlePassManager,
                                   NewPiecesLinks links)
    : n_(nodes),
      data_(data),
      scheduler_(scheduler),
      random_(random),
      buttlePassManager_(buttlePassManager),
      links_(std::move(links)) {
    n_.closeButton->OnClick([this] { CloseNewPieceArea(); });
}

void NewPiecesManager::NewPiecesInit() {
    buttlePassManager_.Init();
}

void NewPiecesManager::OnTabChoosed() {
    buttlePassManager_.Init();
}

PieceType NewPiecesManager::GetPiece() {
    // Steps 1 to 3. The kind lists, then a rareness by the weights.
    lists_ = GeneratePiecesListsForGetting(data_.allPieceTypeParameters);
    const RarenessWeights weights = DrawableWeights(data_.allRarenessTypeParameters, lists_);
    // Returns before a draw from an empty range; the stock, the panel and extraPieceCount_ stay as
    // they were.
    if (weights.Sum() <= 0) {
        log::Debug("No piece to draw");
        return PieceType::Neither;
    }
    // The draw lands on a rareness with a weight above 0, and DrawableWeights gives such a weight
    // only to a list with kinds in it.
    const std::vector<PieceType>& list =
        lists_.Of(RarenessOfDraw(random_.Range(0, weights.Sum()), weights));
    // Step 4. The guide's first gain is always the Crossbow.
    const PieceType kind =
        data_.mainData.tutorialStage == TutorialStage::GetNewPiece
            ? PieceType::Crossbow
            : list[static_cast<size_t>(random_.Range(0, static_cast<int>(list.size())))];
    // Steps 5 and 6.
    ++data_.piecesInStock.pieceTypeAmount[kind];
    log::Debug("New piece " + std::string(ToName(kind)));
    ShowNewPieceArea(kind);
    return kind;
}

void NewPiecesManager::ShowNewPieceArea(PieceType kind) {
    if (links_.playSound)
        links_.playSound(getNewPieceSound);
    closing_ = false;
    if (links_.showPanel)
        links_.showPanel(*n_.newPieceArea);
    else
        n_.newPieceArea->SetActive(true);
    // A kind without parameters still opens the panel, with empty picture names and an empty text
    // key.
    const PieceTypeParameters* p = data_.allPieceTypeParameters.piecesParameters.get(kind);
    n_.newPieceBackgroundImage->image->sprite = p ? p->pieceBackground : std::string();
    n_.newPieceFrameImage->image->sprite = p ? p->pieceFrame : std::string();
    n_.newPieceName->SetKey(p ? p->pieceNameKey : std::string());
}

void NewPiecesManager::CloseNewPieceArea() {
    // One close per reveal: presses during the panel's hide do nothing.
    if (closing_ || !n_.newPieceArea->active)
        return;
    closing_ = true;
    if (links_.hidePanel)
        links_.hidePanel(*n_.newPieceArea, [this] { OnNewPieceAreaClosed(); });
    else
        OnNewPieceAreaClosed();
}

void NewPiecesManager::OnNewPieceAreaClosed() {
    n_.newPieceArea->SetActive(false);
    closing_ = false;
    if (extraPieceCount_ > 0) {
        // The save runs before the next draw, so the piece just closed is in it. A count of 2
        // gives two more reveals, drawn after the count has dropped to 1 and then to 0.
        Call(links_.saveAll);
        --extraPieceCount_;
        routines_.Add(scheduler_.After(kNextPieceDelay, [this] {
            // The last piece of a chain is not lost when the app closes before another save.
            if (GetPiece() != PieceType::Neither)
                Call(links_.markForSave);
        }));
    }
    if (data_.mainData.tutorialStage == TutorialStage::CloseNewPiece)
        Call(links_.chooseNextTutorialButton);
}

}  // namespace chess
