#pragma once
// How the tests wire the squad editor to the piece panel and the menu shell, as the menu scene
// does: the panel opens from a block and closes at a refresh, the shell's slide state and
// guide advance reach the editor, and the panel slides as an extra tab.

#include <optional>

#include "menu/collection_manager.h"
#include "menu/general_menu_manager.h"
#include "menu/piece_info_manager.h"

namespace chess::test {

inline void LinkEditorToPanelAndShell(CollectionLinks& links,
                                      std::optional<PieceInfoManager>& pieceInfo,
                                      std::optional<GeneralMenuManager>& menu) {
    links.hidePieceInfoArea = [&pieceInfo] { pieceInfo->HidePieceInfoArea(); };
    links.loadPieceInfo = [&pieceInfo](SGPieceBlock& block) { pieceInfo->LoadPieceInfo(block); };
    links.isAnimationCompleted = [&menu] { return menu->isAnimationCompleted(); };
    links.chooseNextTutorialButton = [&menu] { menu->ChooseNextTutorialButton(); };
}

inline void LinkPanelToShell(PieceInfoLinks& links, std::optional<GeneralMenuManager>& menu) {
    links.showExtraTab = [&menu](ui::Node& area) { menu->ShowExtraTab(area); };
    links.hideExtraTab = [&menu](ui::Node& area) { menu->HideExtraTab(area); };
}

}  // namespace chess::test
