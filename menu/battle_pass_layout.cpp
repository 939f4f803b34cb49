/*
 * Builds the node trees of the rewards tab and of the reveal panel, and returns pointers into
 * them. Sizes, places and colours are settled here, while changing content is left blank:
 * ButtlePassManager later writes the points, widens the fill and adds level rows to the track's
 * content. The pointers own nothing, since the nodes hang under the area or panels node passed in.
 * The scale's marks are placed with ProgressScaleFill, the function that also sizes the fill, so
 * the two agree.
 */
#include "menu/battle_pass_layout.h"

#include <string>
#include <tuple>

#include "match_screen/board_screen_view.h"
#include "menu/battle_pass_rules.h"
#include "menu/menu_layout.h"
#include "menu/menu_style.h"
#include "menu/tab_layout.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

constexpr float kWidth = kTabContentWidth;
constexpr float kScaleHeight = 18;
constexpr float kScaleMarksHeight = 24;
constexpr float kHeadersHeight = 30;
// Has to equal the gain block width in battle_pass_level.cpp, which keeps its own constant;
// otherwise the headers no longer stand over their columns.
constexpr float kGainWidth = 200;
// The scale's marks: the points at the ends of its quarter, half and quarter.
constexpr int kScaleMarks[] = {0, 10, 110, 210};

// The reveal panel sits above the middle, so the guide's comment below it leaves the close
// control free.
constexpr ui::Vec2 kRevealBlock = {440, 400};
constexpr float kRevealBlockOffset = -170;
constexpr float kRevealPiece = 190;
constexpr ui::Vec2 kCloseSize = {200, 56};

// The scale: a track with its fill, and under it the points at its marks.
void AddProgressScale(BattlePassNodes& n, ui::Node& column) {
    ui::Node& scale = ui::AddPanel(column, "ProgressScale", {kWidth, kScaleHeight}, blockColor);
    scale.hitTarget = false;
    // With no size of its own and both anchors at x = 0, the fill starts out empty. ShowProgress
    // changes only anchorMax.x, so 0.5 there covers the left half of the track.
    ui::Node& fill = ui::AddPanel(scale, "Fill", {0, 0}, goldColor);
    fill.anchorMin = {0, 0};
    fill.anchorMax = {0, 1};
    fill.pivot = {0, 0.5f};
    fill.hitTarget = false;
    n.progressScale = &scale;
    n.progressFill = &fill;
    ui::Node& marks = column.AddChild("ScaleMarks");
    marks.size = {kWidth, kScaleMarksHeight};
    for (const int points : kScaleMarks) {
        // The marks are not spaced evenly by points: 0, 10, 110 and 210 land at 0, 0.25, 0.75 and
        // 1 of the width.
        const float x = ProgressScaleFill(points);
        ui::Node& mark = ui::AddLabel(marks, "Mark" + std::to_string(points), "Menu_LevelMark",
                                      {80, kScaleMarksHeight}, 16);
        mark.text->args = {std::to_string(points)};
        mark.anchorMin = mark.anchorMax = {x, 0.5f};
        mark.pivot = {x, 0.5f};  // the end marks stay inside the scale
        mark.color = textColor;
    }
}

void AddHeaders(ui::Node& column) {
    ui::Node& headers =
        ui::AddLayout(column, "Headers", ui::Layout::Axis::Horizontal, {kWidth, kHeadersHeight}, 0);
    headers.layout->childForceExpandWidth = false;
    // The middle header has no text but keeps its width, which pushes the last header to the right
    // edge. The three widths add up to kWidth.
    for (const auto& [name, key, width] : {std::tuple{"Free", "Menu_GainFree", kGainWidth},
                                           std::tuple{"Mark", "", kWidth - 2 * kGainWidth},
                                           std::tuple{"Pay", "Menu_GainPay", kGainWidth}}) {
        ui::Node& header = ui::AddLabel(headers, name, key, {width, kHeadersHeight}, 18);
        header.layoutElement.preferredWidth = width;
        header.color = mainIconColor;
        header.text->bold = true;
    }
}

}  // namespace

BattlePassNodes BuildBattlePassTab(ui::Node& area) {
    BattlePassNodes n;
    ui::Node& column = AddTabColumn(area);
    AddTabTitle(column, "Menu_NewPiecesTitle");
    n.points = &AddTabLine(column, "Points", "Menu_RewardsPoints");
    AddProgressScale(n, column);
    AddHeaders(column);
    // The track takes the height the lines above leave.
    n.track = &ui::AddScrollView(column, "Track", {kWidth, 200}, 6);
    n.track->layoutElement.flexibleHeight = 1;
    n.track->SetImage("", blockColor);
    n.Blocks = n.track->Find("Content");
    n.Blocks->layout->padding = {0, 0, 6, 6};
    return n;
}

NewPieceAreaNodes BuildNewPieceArea(ui::Node& panels) {
    NewPieceAreaNodes n;
    ui::Node& panel = AddModalPanel(panels, "NewPieceArea", kRevealBlock);
    ui::Node& block = panel.Child(1);
    block.position.y = kRevealBlockOffset;
    // The block's 400 units are stacked by hand: title 14 to 58, piece 62 to 252, name 262 to 302,
    // close control 328 to 384. Changing one height means moving its neighbours.
    ui::Node& title = ui::AddLabel(block, "Title", "Menu_NewPieceTitle", {400, 44}, 28);
    title.Place({0.5f, 0}, {0, 14}, {400, 44});
    title.text->bold = true;
    title.color = goldColor;
    ui::Node& piece = block.AddChild("Piece");
    piece.Place({0.5f, 0}, {0, 62}, {kRevealPiece, kRevealPiece});
    const PieceImages images = AddPieceImages(piece, nullptr, true, BoardScreenStyle{});
    n.newPieceBackgroundImage = &images.background;
    n.newPieceFrameImage = &images.frame;
    n.newPieceName = &ui::AddLabel(block, "Name", "", {400, 40}, 26);
    n.newPieceName->Place({0.5f, 0}, {0, 262}, {400, 40});
    n.newPieceName->color = textColor;
    n.closeButton = &ui::AddButton(block, "Close", "UI_Close", kCloseSize, buttonColor);
    n.closeButton->Place({0.5f, 1}, {0, -16}, kCloseSize);
    n.newPieceArea = &panel;
    n.newPieceBlock = &block;
    return n;
}

}  // namespace chess
