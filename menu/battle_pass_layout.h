#pragma once
// The nodes of the new-pieces tab and of the new-piece reveal panel: the tab's title, the
// labelled points, the progress scale with its marks, the headers of the two gain columns and
// the scrolling track whose "Content" holds the level rows (Blocks); the reveal panel is a
// modal panel (backdrop, block) with the piece's picture, its name and a close control. The
// controllers (ButtlePassManager, NewPiecesManager) fill and show them; the layout holds no
// behaviour.

#include "platform/ui/node.h"

namespace chess {

struct BattlePassNodes {
    ui::Node* points = nullptr;         // "Rewards points: {0}"
    ui::Node* progressScale = nullptr;  // the scale's track
    ui::Node* progressFill = nullptr;   // its filled part, from the left edge
    ui::Node* track = nullptr;          // the scroll view of the levels (futurePieces)
    ui::Node* Blocks = nullptr;         // the track's content: one row per level
};

// Builds the tab's contents in `area` (a tab area of the menu).
BattlePassNodes BuildBattlePassTab(ui::Node& area);

struct NewPieceAreaNodes {
    ui::Node* newPieceArea = nullptr;   // the modal panel: backdrop (child 0), block (child 1)
    ui::Node* newPieceBlock = nullptr;  // its block, which the guide lights up
    ui::Node* newPieceBackgroundImage = nullptr;
    ui::Node* newPieceFrameImage = nullptr;  // the first child of the background
    ui::Node* newPieceName = nullptr;
    ui::Node* closeButton = nullptr;
};

// Builds the reveal panel in the menu's layer of modal panels.
NewPieceAreaNodes BuildNewPieceArea(ui::Node& panels);

}  // namespace chess
