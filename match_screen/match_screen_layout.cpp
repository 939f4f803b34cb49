/*
 * Builds the whole node tree of the match screen once and returns pointers to the nodes that the
 * screen code later fills, shows or moves. Positions are added up from the top: opponent's block,
 * board, this player's block, a band for notes; the bottom bar is placed from the lower edge
 * instead. Nodes created later lie over earlier ones, so the order of the calls is also the
 * stacking order. The tree owns the nodes, and the final loop sets which of them start hidden.
 */
#include "match_screen/match_screen_layout.h"

#include "board/board_sizing.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

constexpr ui::Color kBackground = ui::Color::Hex(0xf3ede2);
constexpr ui::Color kBlock = ui::Color::Hex(0xe4dccd);
constexpr ui::Color kText = ui::palette::kInk;
constexpr ui::Color kButton = ui::palette::kAccent;
constexpr ui::Color kWarning = ui::Color::Hex(0xb8452e);
constexpr ui::Color kNoteBackground = ui::Color::Hex(0xfbf3e4);
// Used on both sides, so a block is the canvas width less 20.
constexpr float kMargin = 10;
// Counted in bandTop too, so a taller block pushes the band down by itself.
constexpr float kPlayerBlockHeight = 76;
constexpr float kBandHeight = 60;  // the band under this player's block

// A player block: name and rating on the left, the clock on the right, powers below the name.
ui::Node& AddPlayerBlock(ui::Node& parent, const char* name, float y, float width,
                         ui::Node*& nameRate, ui::Node*& time, ui::Node*& power) {
    // The widths are shared out so that texts and clock do not meet. The labels run from 10 to
    // width - 130 and the clock from width - 120 to width - 10, which leaves a gap of 10.
    // Downwards the name takes 6 to 42 and the power 44 to 72, inside the height of 76.
    ui::Node& block = ui::AddPanel(parent, name, {width, kPlayerBlockHeight}, kBlock);
    block.Place({0.5f, 0}, {0, y}, {width, kPlayerBlockHeight});
    block.hitTarget = false;
    // The three labels go back through the pointer references, straight into the caller's
    // MatchScreenNodes.
    nameRate = &ui::AddLabel(block, "NameRate", "", {width - 140, 36}, 22, true);
    nameRate->Place({0, 0}, {kMargin, 6}, {width - 140, 36});
    nameRate->text->align = ui::HAlign::Left;
    nameRate->color = kText;
    power = &ui::AddLabel(block, "SquadPower", "", {width - 140, 28}, 18, true);
    power->Place({0, 0}, {kMargin, 44}, {width - 140, 28});
    power->text->align = ui::HAlign::Left;
    power->color = kText;
    time = &ui::AddLabel(block, "Time", "", {110, 56}, 32, true);
    time->Place({1, 0.5f}, {-kMargin, 0}, {110, 56});
    time->text->bold = true;
    time->text->align = ui::HAlign::Right;
    return block;
}

// A wrapped note whose height follows its lines, for a vertical layout.
ui::Node& AddNote(ui::Node& parent, const char* name, const char* key, float width) {
    // The height of 30 is only a start: with wrapping and fitText a longer translation makes the
    // note taller, and the layout moves what is below it.
    ui::Node& note = ui::AddLabel(parent, name, key, {width, 30}, 18);
    note.text->wrap = true;
    note.layoutElement.fitText = true;
    note.color = kText;
    return note;
}

}  // namespace

// The pointers in the result stay valid only while root keeps these nodes.
MatchScreenNodes BuildMatchScreen(ui::Node& root, ui::Vec2 canvasSize) {
    MatchScreenNodes n;
    const float w = canvasSize.x;
    const float h = canvasSize.y;
    const float blockWidth = w - 2 * kMargin;
    // Eight rows of places. Everything below the board is derived from this height: with places of
    // 50 it is 400, this player's block starts at 526 and the band at 606.
    const float boardHeight = ComputeBoardSizing(w, h).placeSize * 8;

    ui::Node& canvas = ui::AddPanel(root, "GamePlay", canvasSize, kBackground);
    canvas.Stretch();
    canvas.hitTarget = false;
    // Only this subtree is made invisible. The loading overlay and the waiting block are added to
    // root, not to the canvas, so they can be seen before the fade.
    canvas.opacity = 0;  // faded in by the screen start
    n.canvas = &canvas;

    // Opponent above, the board, this player below.
    n.opponentBlock = &AddPlayerBlock(canvas, "OpponentBlock", 14, blockWidth, n.opponentNameRate,
                                      n.opponentTime, n.opponentSquadPower);
    // Takes the same top position as the opponent's block, but is 20 taller and reaches from 14 to
    // 110. It starts hidden.
    ui::Node& tutorial = ui::AddPanel(canvas, "TutorialBlock", {blockWidth, 96}, kBlock);
    tutorial.Place({0.5f, 0}, {0, 14}, {blockWidth, 96});
    tutorial.hitTarget = false;
    ui::Node& stage = ui::AddLabel(tutorial, "Stage", "Match_TutorialStage", {blockWidth, 40}, 22);
    stage.Place({0.5f, 0}, {0, 6}, {blockWidth - 2 * kMargin, 40});
    stage.text->bold = true;
    stage.color = kText;
    ui::Node& comment =
        ui::AddLabel(tutorial, "Tutorial1Comment", "Match_Tutorial1Comment", {blockWidth, 50}, 17);
    comment.Place({0.5f, 0}, {0, 44}, {blockWidth - 2 * kMargin, 50});
    comment.text->wrap = true;
    comment.color = kText;
    n.tutorialBlock = &tutorial;
    n.tutorial1Comment = &comment;

    ui::Node& areaBoard = canvas.AddChild("AreaBoard");
    // The taller of the two blocks above ends at 110, so 118 leaves a gap of 8 under it, and the
    // board does not shift between a tutorial and a match.
    areaBoard.Place({0.5f, 0}, {0, 118}, {w, boardHeight});
    areaBoard.opacity = 0;  // faded in 0.1 s after the screen start
    n.areaBoard = &areaBoard;

    // The board ends at 118 + boardHeight; another 8 gives this offset.
    n.myBlock = &AddPlayerBlock(canvas, "MyBlock", 126 + boardHeight, blockWidth, n.myNameRate,
                                n.myTime, n.mySquadPower);
    // The free band between this player's block and the bottom bar: the tutorial's hint, and
    // the note of a move the server played for this player.
    const float bandTop = 126 + boardHeight + kPlayerBlockHeight + 4;
    n.tutorialHint = &ui::AddLabel(canvas, "TutorialHint", "", {blockWidth, kBandHeight}, 17);
    n.tutorialHint->Place({0.5f, 0}, {0, bandTop}, {blockWidth, kBandHeight});
    n.tutorialHint->text->wrap = true;
    n.tutorialHint->color = kText;
    // Lies on the same rectangle as the hint and is created after it, so it covers the hint if
    // both are shown.
    n.randomMoveNote =
        &ui::AddPanel(canvas, "RandomMoveNote", {blockWidth, kBandHeight}, kNoteBackground);
    n.randomMoveNote->Place({0.5f, 0}, {0, bandTop}, {blockWidth, kBandHeight});
    n.randomMoveNote->hitTarget = false;
    ui::Node& randomText = ui::AddLabel(*n.randomMoveNote, "Text", "Match_RandomMove",
                                        {blockWidth - 2 * kMargin, kBandHeight}, 17);
    randomText.Stretch({kMargin, kMargin, 0, 0});
    randomText.text->wrap = true;
    randomText.color = kWarning;

    // The bottom bar: the regular controls, the options entries above them, the draw offer.
    ui::Node& options = canvas.AddChild("OptionsArea");
    // Of the 140 units the bar takes the lowest 60. The entries above it run from 10 to 62, which
    // leaves 18 free between the two rows.
    options.Place({0.5f, 1}, {0, -10}, {blockWidth, 140});
    n.optionsArea = &options;
    ui::Node& active =
        ui::AddLayout(options, "ActiveBlock", ui::Layout::Axis::Horizontal, {blockWidth, 60}, 8);
    active.Place({0.5f, 1}, {0, 0}, {blockWidth, 60});
    // Buttons keep their own width and are centred as a group, so the row looks right with any
    // number of them. At the start two are active: 165 + 8 + 165 = 338.
    active.layout->childForceExpandWidth = false;
    active.layout->controlChildWidth = false;
    active.layout->childAlignX = ui::HAlign::Center;
    n.activeBlock = &active;
    n.showOptions = &ui::AddButton(active, "ShowOptions", "UI_Options", {165, 56}, kButton);
    n.buttonShowPieceInfo =
        &ui::AddButton(active, "ButtonShowPieceInfo", "Match_PieceInfo", {165, 56}, kButton);
    n.restartButton = &ui::AddButton(active, "RestartButton", "Match_Restart", {165, 56}, kButton);
    n.buttonGoToMenu = &ui::AddButton(active, "ButtonGoToMenu", "Match_ToMenu", {165, 56}, kButton);
    // Some languages need the room: the bar's labels are smaller than a dialog's.
    for (ui::Node* button :
         {n.showOptions, n.buttonShowPieceInfo, n.restartButton, n.buttonGoToMenu})
        button->Find("Label")->text->fontSize = 19;
    n.buttonResign = &ui::AddButton(options, "ButtonResign", "UI_Resign", {200, 52}, kWarning);
    n.buttonResign->Place({0, 0}, {kMargin, 10}, {200, 52});
    n.buttonOfferDraw = &ui::AddButton(options, "ButtonOfferDraw", "UI_OfferDraw", {200, 52});
    n.buttonOfferDraw->Place({1, 0}, {-kMargin, 10}, {200, 52});
    // Exactly the rectangle of the draw button, so the text can take the button's place once the
    // offer is sent; both start hidden.
    n.drawSent = &ui::AddLabel(options, "DrawSent", "Match_DrawSent", {200, 52}, 20);
    n.drawSent->Place({1, 0}, {-kMargin, 10}, {200, 52});
    n.drawSent->color = kText;

    // Nearly as tall as the options area, 130 of 140, and created after the controls, so an open
    // offer covers them until it is answered.
    ui::Node& offer = ui::AddPanel(options, "DrawOfferBlock", {blockWidth, 130}, kBlock);
    offer.Place({0.5f, 0.5f}, {0, 0}, {blockWidth, 130});
    ui::Node& offerText = ui::AddLabel(offer, "Text", "Match_DrawOffer", {blockWidth, 40}, 22);
    offerText.Place({0.5f, 0}, {0, 10}, {blockWidth, 40});
    offerText.color = kText;
    n.buttonConfirmDraw = &ui::AddButton(offer, "Accept", "Match_Accept", {200, 52}, kButton);
    // Offsets count from the middle: this button spans -210 to -10 and the other 10 to 210, a gap
    // of 20 between them.
    n.buttonConfirmDraw->Place({0.5f, 1}, {-110, -12}, {200, 52});
    n.buttonCancelDraw = &ui::AddButton(offer, "Decline", "Match_Decline", {200, 52}, kWarning);
    n.buttonCancelDraw->Place({0.5f, 1}, {110, -12}, {200, 52});
    n.drawOfferBlock = &offer;

    // The no-connection mark, beside the opponent's block.
    n.noInternet = &ui::AddLabel(canvas, "NoInternet", "Match_NoInternet", {200, 30}, 18);
    // The opponent's block ends at 14 + 76 = 90, so the mark starts 4 below it.
    n.noInternet->Place({1, 0}, {-kMargin, 94}, {200, 30});
    n.noInternet->color = kWarning;

    // The piece panel: a full-screen page off the right edge until shown.
    ui::Node& info = ui::AddPanel(canvas, "PieceInfoArea", canvasSize, kBackground);
    // Moved right by one full canvas width, so its left edge lies on the screen's right edge.
    // Bringing the offset back to 0 slides it into view.
    info.Place({0.5f, 0.5f}, {w, 0}, canvasSize);
    ui::Node& title = ui::AddLabel(info, "Title", "", {w - 160, 60}, 28);
    title.Place({0.5f, 0}, {0, 20}, {w - 160, 60});
    title.text->bold = true;
    title.color = kText;
    n.buttonHidePieceInfo = &ui::AddButton(info, "Close", "UI_Close", {110, 50}, kButton);
    n.buttonHidePieceInfo->Place({1, 0}, {-kMargin, 25}, {110, 50});
    // The list leaves the top 100 units to the title, 20 to 80, and the close button, 25 to 75,
    // which therefore stay put while the text scrolls.
    ui::Node& scroll = ui::AddScrollView(info, "Description", {w - 20, h - 100}, 12);
    scroll.Place({0.5f, 1}, {0, 0}, {w - 20, h - 100});
    // Things to be scrolled must be added to this inner node, because its layout stacks them. The
    // widths are left alone so that the narrower items are centred and not stretched.
    ui::Node& content = *scroll.Find("Content");
    content.layout->childAlignX = ui::HAlign::Center;
    content.layout->childForceExpandWidth = false;
    content.layout->controlChildWidth = false;
    ui::Node& header = ui::AddLayout(content, "Header", ui::Layout::Axis::Horizontal, {w - 40, 50});
    header.layout->childAlignX = ui::HAlign::Center;
    header.layout->childForceExpandWidth = false;
    header.layout->controlChildWidth = false;
    n.powerImage = &header.AddChild("PowerImage");
    n.powerImage->size = {40, 40};
    n.powerImage->SetImage("pieces/background_shield", ui::palette::kGold);
    n.pieceInfoPower = &ui::AddLabel(header, "PieceInfoPower", "", {120, 44}, 26, true);
    n.pieceInfoPower->color = kText;
    n.pieceInfoArea = &info;

    // The end panel over its dimming background: the result, the rating, the notes that apply
    // and the close control, one under the other; the panel is as tall as what it shows.
    ui::Node& dim = ui::AddPanel(canvas, "EndGameBackground", canvasSize, ui::Color::Black());
    dim.Stretch();
    n.endGameBackground = &dim;
    const float endWidth = w - 60;
    ui::Node& end = ui::AddPanel(canvas, "EndGameArea", {endWidth, 300}, kBackground);
    end.Place({0.5f, 0.5f}, {0, 0}, {endWidth, 300});
    // The node has no layout until this call, so it must come before the settings. With fitContent
    // the height of 300 above is only a start.
    end.layout.emplace();
    end.layout->padding = {kMargin, kMargin, 30, 30};
    end.layout->spacing = 14;
    // Children keep the sizes given to them; the notes find their own height through fitText.
    end.layout->controlChildWidth = false;
    end.layout->controlChildHeight = false;
    end.layout->childForceExpandWidth = false;
    end.layout->childForceExpandHeight = false;
    end.layout->childAlignX = ui::HAlign::Center;
    end.layout->fitContent = true;
    // From here on the order of creation is the order down the panel, from the result to the close
    // button.
    n.gameResult = &ui::AddLabel(end, "GameResult", "UI_Draw", {endWidth - 20, 60}, 38);
    n.gameResult->text->bold = true;
    // Icon, spacing and label fill the row exactly: 40 + 10 + 220 = 270.
    ui::Node& rateRow = ui::AddLayout(end, "RateRow", ui::Layout::Axis::Horizontal, {270, 44}, 10);
    rateRow.layout->controlChildWidth = false;
    rateRow.layout->controlChildHeight = false;
    rateRow.layout->childForceExpandWidth = false;
    rateRow.layout->childAlignX = ui::HAlign::Center;
    rateRow.layout->childAlignY = ui::VAlign::Middle;
    n.rateRow = &rateRow;
    n.rateImage = &rateRow.AddChild("RateImage");
    n.rateImage->size = {40, 40};
    n.rateImage->SetImage("pieces/King_frame", ui::palette::kGold);
    n.rateUpdate = &ui::AddLabel(rateRow, "RateUpdate", "", {220, 44}, 28, true);
    n.rateUpdate->text->align = ui::HAlign::Left;  // beside its icon
    n.rateUpdate->color = kText;
    // Narrower than the panel by 40. A canvas 540 wide gives a panel of 480 and notes of 440.
    const float noteWidth = endWidth - 40;
    n.gameEndKing = &AddNote(end, "GameEndKing", "Match_GameEndKing", noteWidth);
    n.gameEndDraw = &AddNote(end, "GameEndDraw", "Match_GameEndDraw", noteWidth);
    n.gameEndResign = &AddNote(end, "GameEndResign", "Match_GameEndResign", noteWidth);
    n.gameEndDisconnect = &AddNote(end, "GameEndDisconnect", "Match_GameEndDisconnect", noteWidth);
    n.gameEndRateLimit = &AddNote(end, "GameEndRateLimit", "Match_GameEndRateLimit", noteWidth);
    n.rewardsRibbonPointsGO =
        &AddNote(end, "RewardsRibbonPoints", "Match_RewardsPoints", noteWidth);
    n.buttonCloseEndGame = &ui::AddButton(end, "Close", "UI_Close", {200, 56}, kButton);
    n.endGameArea = &end;

    // The loading overlay covers everything until the screen fades in.
    ui::Node& loading = ui::AddPanel(root, "LoadingOverlay", canvasSize, kBackground);
    loading.Stretch();
    // The overlay is only a picture: it takes no taps itself and does not hold them back from
    // other nodes.
    loading.blocksTouches = false;
    loading.hitTarget = false;
    ui::Node& loadingText = ui::AddLabel(loading, "Text", "UI_Loading", {300, 50}, 26);
    loadingText.color = kText;
    n.canvasLoading = &loading;

    // Above the loading overlay: the waiting note and the way back to the menu. The note sits in
    // the band under this player's block, so it covers no place once the board is there.
    ui::Node& waiting = root.AddChild("WaitingBlock");
    waiting.Stretch();
    n.waitingBlock = &waiting;
    // The notes of the band, one at a time: the opponent has not come, the opponent's
    // connection is lost (with the seconds left), this player's own connection is lost.
    const auto bandNote = [&](const char* name, const char* key) {
        // All three notes get the same rectangle, so the screen must hide one before it shows
        // another.
        ui::Node& note = ui::AddLabel(waiting, name, key, {blockWidth, kBandHeight}, 18);
        note.Place({0.5f, 0}, {0, bandTop}, {blockWidth, kBandHeight});
        note.text->wrap = true;
        note.color = kWarning;
        return &note;
    };
    n.opponentDisconnected = bandNote("OpponentDisconnected", "Match_OpponentDisconnected");
    n.opponentReconnecting = bandNote("OpponentReconnecting", "Match_OpponentReconnecting");
    n.reconnecting = bandNote("Reconnecting", "Match_Reconnecting");
    n.buttonLeaveWaiting =
        &ui::AddButton(waiting, "ButtonLeaveWaiting", "Match_ToMenu", {220, 56}, kButton);
    // Measured from the lower edge, so it stays clear of the notes whatever the board's height, as
    // long as the canvas leaves room below the band.
    n.buttonLeaveWaiting->Place({0.5f, 1}, {0, -40}, {220, 56});

    // Done at the end, when all these pointers are set. A new node that should start hidden has to
    // be added to this list, since nodes not named here stay active.
    for (ui::Node* hidden :
         {n.tutorialBlock, n.drawOfferBlock, n.pieceInfoArea, n.endGameBackground, n.endGameArea,
          n.noInternet, n.opponentDisconnected, n.opponentReconnecting, n.reconnecting,
          n.buttonLeaveWaiting, n.buttonResign, n.buttonOfferDraw, n.drawSent, n.buttonGoToMenu,
          n.restartButton, n.tutorialHint, n.randomMoveNote, n.gameEndKing, n.gameEndDraw})
        hidden->active = false;
    return n;
}

}  // namespace chess
