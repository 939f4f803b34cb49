/*
 * Builds the menu screen as one tree of nodes and returns MenuNodes, plain pointers into that tree
 * that are valid as long as the nodes are. The canvas, the loading screen, the guide and the
 * notices are added under the root in that order, and a later one lies over an earlier one. The
 * canvas is layered the same way, from the tab areas up to the modal panels. Overlays, modal
 * panels and the side tabs start inactive and the canvas starts at opacity 0, so at first the
 * loading screen is what the player sees.
 */
#include "menu/menu_layout.h"

#include <string>

#include "menu/menu_style.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

constexpr float kMargin = 12;
constexpr float kTabWidth = 180;
constexpr float kMarkerHeight = 6;
constexpr ui::Vec2 kReviewBlock = {440, 300};
constexpr ui::Vec2 kStarSize = {64, 64};
constexpr ui::Vec2 kNoConnectionBlock = {440, 240};
constexpr ui::Vec2 kCommentSize = {480, 150};
constexpr ui::Vec2 kNextSize = {150, 48};

// A tab area between the header and the bar, stretched over the areas' layer.
ui::Node& AddArea(ui::Node& areas, const char* name) {
    ui::Node& area = areas.AddChild(name).Stretch();
    return area;
}

// A tab control of the bar with its label; the i-th of three, left to right.
ui::Node& AddTabControl(ui::Node& bar, const char* name, const char* key, int i) {
    ui::Node& tab = ui::AddButton(bar, name, key, {kTabWidth, kMenuTabBarHeight - 16}, barColor);
    // The anchors are the centres of three equal thirds: i = 0 gives 1/6, i = 1 gives 1/2 and i =
    // 2 gives 5/6. They are shares of the bar's width, so the tabs stay evenly spread on any
    // screen.
    tab.anchorMin = tab.anchorMax = {(1 + 2 * i) / 6.0f, 0.5f};
    // Moves the tab up by 3, half the marker's height, so that it is centred in the space the
    // marker leaves. In the bar of 96 the tab of 80 covers 5 to 85, and the marker takes 90 to 96.
    tab.position = {0, -kMarkerHeight / 2};
    tab.Find("Label")->text->fontSize = 22;
    return tab;
}

void BuildReviewPanel(MenuNodes& n, ui::Node& panels) {
    ui::Node& review = AddModalPanel(panels, "ReviewArea", kReviewBlock);
    // Child 1 is the block, because AddModalPanel adds the backdrop first. A change of that order
    // would put these controls on the backdrop.
    ui::Node& block = review.Child(1);
    ui::Node& title = ui::AddLabel(block, "Title", "Menu_ReviewTitle", {400, 70}, 24);
    title.Place({0.5f, 0}, {0, 16}, {400, 70});
    title.text->wrap = true;
    title.color = textColor;
    ui::Node& stars = block.AddChild("Stars");
    // The row is 5 * 64 + 4 * 8 = 352 wide. Star i starts at i * 72, so the last one starts at 288
    // and ends exactly at 352.
    stars.Place({0.5f, 0}, {0, 100}, {5 * kStarSize.x + 4 * 8, kStarSize.y});
    for (int i = 0; i < 5; ++i) {
        // The names count from 1 and the child indices from 0, so Star1 is child 0 of the row.
        // Nothing else may be added to `stars` ahead of them, or the indices shift.
        ui::Node& star = ui::AddButton(stars, "Star" + std::to_string(i + 1), "★", kStarSize,
                                       ui::Color::Hex(0, 0), true);
        star.Place({0, 0.5f}, {i * (kStarSize.x + 8), 0}, kStarSize);
        ui::Node& label = *star.Find("Label");
        label.color = goldColor;
        label.text->fontSize = 52;
    }
    n.stars = &stars;
    n.neverShowReviewButton =
        &ui::AddButton(block, "NeverShowReview", "Menu_ReviewNever", {200, 50}, mainIconColor);
    n.neverShowReviewButton->Place({0, 1}, {kMargin, -20}, {200, 50});
    n.closeReviewButton = &ui::AddButton(block, "CloseReview", "UI_Close", {180, 50}, buttonColor);
    n.closeReviewButton->Place({1, 1}, {-kMargin, -20}, {180, 50});
    n.reviewArea = &review;
}

void BuildNoConnectionPanel(MenuNodes& n, ui::Node& panels) {
    ui::Node& panel = AddModalPanel(panels, "NoConnectionErrorArea", kNoConnectionBlock);
    ui::Node& block = panel.Child(1);
    ui::Node& text = ui::AddLabel(block, "Message", "Menu_NoConnection", {400, 120}, 24);
    text.Place({0.5f, 0}, {0, 20}, {400, 120});
    text.text->wrap = true;
    text.color = warningColor;
    n.retryConnectionButton = &ui::AddButton(block, "Retry", "Menu_Retry", {200, 56}, buttonColor);
    n.retryConnectionButton->Place({0.5f, 1}, {0, -24}, {200, 56});
    n.noConnectionErrorArea = &panel;
}

// A notice over the whole screen: a message, and below it an optional control.
ui::Node& AddNotice(ui::Node& parent, const char* name, const char* key) {
    // The notice hangs straight from the given parent and covers it whole. It has no backdrop and
    // block like a modal panel, so a control is added to the notice itself.
    ui::Node& notice = ui::AddPanel(parent, name, {0, 0}, loadingColor);
    notice.Stretch();
    notice.SetActive(false);
    ui::Node& text = ui::AddLabel(notice, "Message", key, {440, 200}, 26);
    text.Place({0.5f, 0.5f}, {0, -60}, {440, 200});
    text.text->wrap = true;
    text.color = ui::Color::White();
    return notice;
}

void BuildNotices(MenuNodes& n, ui::Node& root) {
    n.areaTechnicalMaintenance = &AddNotice(root, "TechnicalMaintenanceArea", "Menu_Maintenance");
    n.areaUpdateApp = &AddNotice(root, "UpdateAppArea", "Menu_UpdateApp");
    n.updateButton =
        &ui::AddButton(*n.areaUpdateApp, "Update", "Menu_Update", {260, 64}, goodColor);
    // The message is 200 high and centred 60 above the middle, so it ends 40 below it. The control
    // of 64, centred at 100, starts at 68 and leaves a gap of 28.
    n.updateButton->Place({0.5f, 0.5f}, {0, 100}, {260, 64});
}

void BuildGuide(MenuNodes& n, ui::Node& root, ui::Vec2 canvasSize) {
    ui::Node& guide = root.AddChild("TutorialSystem").Stretch();
    // The overlay takes touches away from what lies under it, but only while it is shown, as it
    // starts inactive.
    guide.blocksTouches = true;
    guide.SetActive(false);
    n.TutorialSystem = &guide;
    // The loop steps through the stages by number, so the enumerators from TutorialInfo to
    // WhoWhitePlayed must stay without gaps. The name from ToName serves both as the node's name
    // and as the end of the text key "Guide_...", so renaming a stage also needs a new key in the
    // string tables.
    for (int value = static_cast<int>(TutorialStage::TutorialInfo);
         value <= static_cast<int>(TutorialStage::WhoWhitePlayed); ++value) {
        const auto stage = static_cast<TutorialStage>(value);
        const std::string name(ToName(stage));
        ui::Node& comment = ui::AddPanel(guide, "Comment_" + name, kCommentSize, blockColor);
        // Comments sit in the middle of the screen, clear of the bar and the header.
        comment.Place({0.5f, 0.5f}, {0, canvasSize.y * 0.1f}, kCommentSize);
        comment.SetActive(false);
        // The Next control is added before the text because MenuNodes promises it as the comment's
        // first child.
        ui::Node& next = ui::AddButton(comment, "Next", "Menu_GuideNext", kNextSize, buttonColor);
        next.Place({1, 1}, {-kMargin, -kMargin}, kNextSize);
        ui::Node& text =
            ui::AddLabel(comment, "Text", "Guide_" + name, {kCommentSize.x - 2 * kMargin, 100}, 20);
        text.Place({0.5f, 0}, {0, kMargin}, {kCommentSize.x - 2 * kMargin, 100});
        text.text->wrap = true;
        text.text->valign = ui::VAlign::Top;
        text.color = textColor;
        n.tutorialComments[stage] = &comment;
    }
}

}  // namespace

// The order of the children is a contract: backdrop at 0, block at 1, and callers take the block
// with Child(1). The backdrop starts at opacity 0, so whoever shows the panel must also raise it;
// making the panel active shows the block alone.
ui::Node& AddModalPanel(ui::Node& parent, const char* name, ui::Vec2 blockSize) {
    ui::Node& panel = parent.AddChild(name).Stretch();
    panel.SetActive(false);
    ui::Node& backdrop = ui::AddPanel(panel, "Background", {0, 0}, ui::Color::Black());
    backdrop.Stretch();
    backdrop.opacity = 0;
    ui::Node& block = ui::AddPanel(panel, "Block", blockSize, mainBackgroundColor);
    block.Place({0.5f, 0.5f}, {0, 0}, blockSize);
    return panel;
}

MenuNodes BuildMenuScreen(ui::Node& root, ui::Vec2 canvasSize) {
    MenuNodes n;
    ui::Node& canvas = ui::AddPanel(root, "Menu", canvasSize, mainBackgroundColor);
    canvas.Stretch();
    canvas.hitTarget = false;
    canvas.opacity = 0;  // shown when the menu is ready
    n.canvas = &canvas;

    ui::Node& header = ui::AddPanel(canvas, "Header", {0, kMenuHeaderHeight}, barColor);
    header.anchorMin = {0, 0};
    header.anchorMax = {1, 0};
    header.pivot = {0.5f, 0};
    header.hitTarget = false;
    n.header = &header;
    n.headerName = &ui::AddLabel(header, "Name", "", {canvasSize.x - 2 * kMargin, 40}, 22, true);
    n.headerName->Stretch({kMargin, kMargin, 0, 0});
    n.headerName->color = ui::Color::White();

    // The insets keep 64 free at the top and 96 at the bottom. On a canvas 800 high the areas get
    // 640.
    ui::Node& areas =
        canvas.AddChild("Areas").Stretch({0, 0, kMenuHeaderHeight, kMenuTabBarHeight});
    // Clipping keeps the content of a tab from being drawn over the header and the bar.
    areas.clipChildren = true;
    n.newPiecesArea = &AddArea(areas, "NewPiecesArea");
    n.startGameArea = &AddArea(areas, "StartGameArea");
    n.profileArea = &AddArea(areas, "ProfileArea");
    // Only the start-game area stays active, which matches the marker's first position under the
    // middle tab.
    n.newPiecesArea->SetActive(false);
    n.profileArea->SetActive(false);

    ui::Node& bar = ui::AddPanel(canvas, "TabBar", {0, kMenuTabBarHeight}, barColor);
    bar.anchorMin = {0, 1};
    bar.anchorMax = {1, 1};
    bar.pivot = {0.5f, 1};
    n.newPiecesTab = &AddTabControl(bar, "NewPiecesTab", "Menu_TabNewPieces", 0);
    n.startGameTab = &AddTabControl(bar, "StartGameTab", "Menu_TabStartGame", 1);
    n.profileTab = &AddTabControl(bar, "ProfileTab", "Menu_TabProfile", 2);
    n.I_NewPieces = &ui::AddLabel(*n.newPiecesTab, "I_NewPieces", "●", {30, 30}, 26, true);
    n.I_NewPieces->Place({1, 0}, {-6, 6}, {30, 30});
    n.I_NewPieces->color = mainIconColor;
    n.selectedButtonArea =
        &ui::AddPanel(bar, "SelectedButtonArea", {kTabWidth, kMarkerHeight}, goldColor);
    // Pinned on the bar's left edge; the menu moves it under the chosen tab.
    n.selectedButtonArea->anchorMin = n.selectedButtonArea->anchorMax = {0, 1};
    n.selectedButtonArea->pivot = {0.5f, 1};
    // With the anchor on the left edge, x is the plain distance from there to the marker's centre.
    // Half the canvas width is the centre of the middle tab: 240 on a canvas 480 wide.
    n.selectedButtonArea->position = {canvasSize.x / 2, 0};
    n.selectedButtonArea->hitTarget = false;

    // Added after the areas and the bar, so an open extra tab lies over both.
    n.extraTabs = &canvas.AddChild("ExtraTabs").Stretch();
    n.extraTabs->blocksTouches = true;

    // The panels come after the extra tabs, so that a modal panel also covers an open extra tab.
    ui::Node& panels = canvas.AddChild("Panels").Stretch();
    n.panels = &panels;
    BuildReviewPanel(n, panels);
    BuildNoConnectionPanel(n, panels);

    // The loading screen hangs from the root and not from the canvas, so it can be seen while the
    // canvas still has opacity 0.
    ui::Node& loading = ui::AddPanel(root, "Loading", canvasSize, loadingColor);
    loading.Stretch();
    loading.hitTarget = false;
    loading.blocksTouches = false;  // a picture only: what lies over it takes the taps
    ui::Node& loadingText = ui::AddLabel(loading, "Text", "UI_Loading", {400, 60}, 30);
    loadingText.Place({0.5f, 0.5f}, {0, 0}, {400, 60});
    loadingText.color = ui::Color::White();
    n.canvasLoading = &loading;

    // The guide and then the notices go in last. A maintenance or update notice therefore covers
    // the guide, the loading screen and the menu alike.
    BuildGuide(n, root, canvasSize);
    BuildNotices(n, root);
    return n;
}

}  // namespace chess
