#include "menu/buttle_pass_manager.h"

#include <algorithm>

#include "menu/battle_pass_rules.h"
#include "menu/call_hook.h"
#include "platform/log/log.h"

namespace chess {

ButtlePassManager::ButtlePassManager(BattlePassNodes nodes, GameData& data, BattlePassLinks links)
    : n_(nodes), data_(data), links_(std::move(links)) {}

void ButtlePassManager::Init() {
    ShowProgress();
    GenerateBattlePass();
    for (BattlePassGainScript* gain : battlePassGainScriptList_)
        ShowStatus(*gain);
    Call(links_.onRebuilt);
}

void ButtlePassManager::ShowProgress() {
    const int points = data_.progressData.battlePassPoints;
    n_.points->text->args = {std::to_string(points)};
    progressFill_ = ProgressScaleFill(points);
    n_.progressFill->anchorMax.x = std::clamp(progressFill_, 0.0f, 1.0f);
}

void ButtlePassManager::GenerateBattlePass() {
    // Step 1. The old rows go, last first.
    for (size_t i = n_.Blocks->ChildCount(); i > 0; --i)
        n_.Blocks->Child(i - 1).Destroy();
    levels_.clear();
    battlePassGainScriptList_.clear();
    // Step 2. From the level of mark 210 down to level 0.
    const auto getGain = [this](BattlePassGainScript& gain) { GetGain(gain); };
    for (int i = kBattlePassLevels - 1; i >= 0; --i) {
        auto level = std::make_unique<BattlePassLevel>(*n_.Blocks, getGain);
        level->Row().name = "Level" + std::to_string(i);
        level->freeGain.SetGainId(FreeGainOf(i));
        battlePassGainScriptList_.push_back(&level->freeGain);
        level->markText->text->args = {std::to_string(BattlePassMark(i))};
        level->payGain.SetGainId(PayGainOf(i));
        battlePassGainScriptList_.push_back(&level->payGain);
        levels_.push_back(std::move(level));
    }
    // The track climbs from level 0 at the bottom: it opens there.
    n_.track->scrollView->normalizedPosition.y = 0;
}

void ButtlePassManager::ShowStatus(BattlePassGainScript& gain) {
    const GainState state = GainStateOf(gain.gainId(), data_);
    const bool available = state == GainState::Available;
    const bool taken = state == GainState::Taken;
    gain.blockBackground->SetActive(available);
    gain.plusGO->SetActive(available);
    gain.newPieceSide->SetActive(available);
    gain.checkGO->SetActive(taken);
    gain.gottenPiece->SetActive(taken);
    gain.newPieceCenter->SetActive(state == GainState::Pending);
    if (!taken)
        return;
    const PieceType kind =
        *data_.battlePassGainsIsGotten.battlePassGainsIsGotten.get(gain.gainId());
    const PieceTypeParameters* p = data_.allPieceTypeParameters.piecesParameters.get(kind);
    gain.gottenPiece->image->sprite = p ? p->pieceBackground : std::string();
    gain.gottenPiece->Child(0).image->sprite = p ? p->pieceFrame : std::string();
}

BattlePassGainScript* ButtlePassManager::FindGain(GainID id) const {
    const auto it = std::find_if(battlePassGainScriptList_.begin(), battlePassGainScriptList_.end(),
                                 [id](const BattlePassGainScript* g) { return g->gainId() == id; });
    return it != battlePassGainScriptList_.end() ? *it : nullptr;
}

void ButtlePassManager::GetGain(BattlePassGainScript& battlePassGain) {
    const Gain* gain = data_.gains.gains.get(battlePassGain.gainId());
    // Step 1. Below the need nothing happens.
    if (!gain || data_.progressData.battlePassPoints < gain->progressNeed)
        return;
    // A gain gives one piece: a second take (a block the track has not redrawn yet) would
    // draw again and store another kind than the one revealed first.
    if (GainStateOf(battlePassGain.gainId(), data_) == GainState::Taken) {
        log::Debug("The gain " + std::string(ToName(battlePassGain.gainId())) +
                   " is taken already");
        return;
    }
    // Step 2. The drawn kind is what the gain gave; when nothing could be drawn the gain
    // stays as it was.
    const PieceType kind = links_.getPiece ? links_.getPiece() : PieceType::Neither;
    if (kind == PieceType::Neither) {
        log::Debug("The gain " + std::string(ToName(battlePassGain.gainId())) + " gave no piece");
        return;
    }
    data_.battlePassGainsIsGotten.battlePassGainsIsGotten[battlePassGain.gainId()] = kind;
    log::Debug("The gain " + std::string(ToName(battlePassGain.gainId())) + " gave " +
               std::string(ToName(kind)));
    // Steps 3 and 4. Saved with the next auto-save; the badge and the block follow.
    Call(links_.markForSave);
    Call(links_.checkNewPieces);
    ShowStatus(battlePassGain);
}

void ButtlePassManager::CheckBattlePassForRefresh(const std::string& date) {
    if (data_.mainData.battlePassDateUpdate == date)
        return;
    log::Debug("The rewards track starts over");
    auto& gotten = data_.battlePassGainsIsGotten.battlePassGainsIsGotten;
    for (const auto& entry : EnumNames<GainID>())
        gotten[entry.value] = PieceType::Neither;
    data_.mainData.battlePassDateUpdate = date;
    data_.progressData.battlePassPoints = 0;
    Call(links_.markForSave);
    Call(links_.newPiecesInit);
}

}  // namespace chess
