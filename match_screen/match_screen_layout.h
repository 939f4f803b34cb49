#pragma once
// The match screen's nodes: the two player blocks around the board, the bottom bar with the
// options, the draw-offer block, the piece panel, the end panel, the tutorial block and the
// connection marks, built once under the scene's root for a portrait screen. The controller
// (SceneManager) shows, hides, fills and moves them; the layout holds no behaviour.

#include "platform/ui/ui.h"

namespace chess {

struct MatchScreenNodes {
    ui::Node* canvas = nullptr;         // the whole screen (its opacity is canvasCG)
    ui::Node* canvasLoading = nullptr;  // the loading overlay (canvasLoadingCG)
    ui::Node* areaBoard = nullptr;      // the board area (its opacity is boardCG)

    ui::Node* myBlock = nullptr;
    ui::Node* opponentBlock = nullptr;
    ui::Node* myNameRate = nullptr;
    ui::Node* opponentNameRate = nullptr;
    ui::Node* myTime = nullptr;
    ui::Node* opponentTime = nullptr;
    ui::Node* mySquadPower = nullptr;
    ui::Node* opponentSquadPower = nullptr;

    ui::Node* optionsArea = nullptr;
    ui::Node* activeBlock = nullptr;
    ui::Node* showOptions = nullptr;
    ui::Node* buttonShowPieceInfo = nullptr;
    ui::Node* restartButton = nullptr;
    ui::Node* buttonGoToMenu = nullptr;
    ui::Node* buttonResign = nullptr;
    ui::Node* buttonOfferDraw = nullptr;
    ui::Node* drawSent = nullptr;
    ui::Node* drawOfferBlock = nullptr;
    ui::Node* buttonConfirmDraw = nullptr;
    ui::Node* buttonCancelDraw = nullptr;

    ui::Node* pieceInfoArea = nullptr;
    ui::Node* pieceInfoPower = nullptr;
    ui::Node* powerImage = nullptr;
    ui::Node* buttonHidePieceInfo = nullptr;

    ui::Node* endGameBackground = nullptr;
    ui::Node* endGameArea = nullptr;
    ui::Node* gameResult = nullptr;
    ui::Node* rateUpdate = nullptr;
    ui::Node* rateImage = nullptr;
    ui::Node* rateRow = nullptr;  // the rating icon and line together
    ui::Node* gameEndKing = nullptr;
    ui::Node* gameEndDraw = nullptr;
    ui::Node* gameEndResign = nullptr;
    ui::Node* gameEndDisconnect = nullptr;
    ui::Node* gameEndRateLimit = nullptr;
    ui::Node* rewardsRibbonPointsGO = nullptr;
    ui::Node* buttonCloseEndGame = nullptr;

    ui::Node* tutorialBlock = nullptr;
    ui::Node* tutorial1Comment = nullptr;
    ui::Node* tutorialHint = nullptr;    // what the stage teaches, under this player's block
    ui::Node* randomMoveNote = nullptr;  // the server moved for this player out of time
    ui::Node* noInternet = nullptr;
    // Over the loading overlay too: the note that the opponent has not arrived, in the free
    // band under this player's block, and the way back to the menu while waiting.
    ui::Node* waitingBlock = nullptr;
    ui::Node* opponentDisconnected = nullptr;
    ui::Node* opponentReconnecting = nullptr;  // its text takes the seconds left
    ui::Node* reconnecting = nullptr;          // this player's own connection is being brought back
    ui::Node* buttonLeaveWaiting = nullptr;
};

// Builds the screen under `root` (stretched over it) for a screen of `canvasSize` world units.
MatchScreenNodes BuildMatchScreen(ui::Node& root, ui::Vec2 canvasSize);

}  // namespace chess
