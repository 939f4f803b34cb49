#pragma once
// The menu screen's nodes, built once under the scene's root for a portrait screen: the menu
// canvas with its header, the three main tab areas and the bar of tab controls with the marker
// and the new-pieces badge, the layer of extra tabs, the modal panels (rating prompt, lost
// connection), the loading screen over the menu, and the guide's overlay with one comment per
// guide stage. The controllers (GeneralMenuManager and the tab views) show, fill and move
// them; the layout holds no behaviour.

#include <map>

#include "data/enums.h"
#include "platform/ui/node.h"

namespace chess {

struct MenuNodes {
    ui::Node* canvas = nullptr;         // the menu (its opacity is canvasCG)
    ui::Node* canvasLoading = nullptr;  // the loading screen over it (canvasLoadingCG)
    ui::Node* header = nullptr;
    ui::Node* headerName = nullptr;  // the player's name and rating

    // The three main tabs, left to right, and their controls.
    ui::Node* newPiecesArea = nullptr;
    ui::Node* startGameArea = nullptr;
    ui::Node* profileArea = nullptr;
    ui::Node* newPiecesTab = nullptr;
    ui::Node* startGameTab = nullptr;
    ui::Node* profileTab = nullptr;
    ui::Node* selectedButtonArea = nullptr;  // the marker under the chosen tab
    ui::Node* I_NewPieces = nullptr;         // the badge on the new-pieces tab

    // Extra tabs slide in over the main areas; the sign-in area joins this layer.
    ui::Node* extraTabs = nullptr;

    // Modal panels: each has a backdrop (first child) and a block (second child).
    ui::Node* panels = nullptr;  // the layer that holds them
    ui::Node* reviewArea = nullptr;
    ui::Node* stars = nullptr;  // five star controls, children 0 ... 4
    ui::Node* neverShowReviewButton = nullptr;
    ui::Node* closeReviewButton = nullptr;
    ui::Node* noConnectionErrorArea = nullptr;
    ui::Node* retryConnectionButton = nullptr;
    // The balance tables' notices: maintenance, and an update with its store control.
    ui::Node* areaTechnicalMaintenance = nullptr;
    ui::Node* areaUpdateApp = nullptr;
    ui::Node* updateButton = nullptr;

    // The guide: the overlay, its cut-out's parent, and a comment for each stage 4 to 22. A
    // comment's first child is its "Next" control.
    ui::Node* TutorialSystem = nullptr;
    std::map<TutorialStage, ui::Node*> tutorialComments;
};

// Builds the screen under `root` for a screen of `canvasSize` world units.
MenuNodes BuildMenuScreen(ui::Node& root, ui::Vec2 canvasSize);

// A modal panel under `parent`: a stretched backdrop and a centred block of `blockSize`,
// both inactive until the panel is shown.
ui::Node& AddModalPanel(ui::Node& parent, const char* name, ui::Vec2 blockSize);

// The height of the header and of the bar of tab controls; the areas lie between them.
inline constexpr float kMenuHeaderHeight = 64;
inline constexpr float kMenuTabBarHeight = 96;

}  // namespace chess
