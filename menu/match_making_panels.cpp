/*
 * Builds the matchmaking panels as hidden node trees, then wraps them in the hooks that
 * MatchMakingManager calls. Each builder fills its part of MatchMakingNodes with pointers into the
 * tree, and the hooks work on those nodes later. The search is shown and hidden by the menu shell
 * as an extra tab, while the invitation and sending panels are switched on and off directly.
 * BuildMatchMakingPanels has to run before any hook is called, because the hooks follow its
 * pointers without a check.
 */
#include "menu/match_making_panels.h"

#include "menu/menu_style.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

constexpr ui::Vec2 kControlSize = {200, 60};
constexpr ui::Vec2 kInvitationBlock = {520, 210};
constexpr ui::Vec2 kSendingBlock = {440, 170};
constexpr ui::Vec2 kBarSize = {360, 24};
constexpr float kMargin = 16;
constexpr float kSearchTextWidth = 440;

void BuildSearchPanel(MatchMakingNodes& n, MenuNodes& menu) {
    ui::Node& area =
        ui::AddPanel(*menu.extraTabs, "SearchOpponentArea", {0, 0}, mainBackgroundColor);
    area.Stretch();
    area.SetActive(false);
    ui::Node& title =
        ui::AddLabel(area, "Title", "Menu_SearchOpponent", {kSearchTextWidth, 100}, 30);
    title.Place({0.5f, 0.5f}, {0, -120}, {kSearchTextWidth, 100});
    title.text->wrap = true;
    title.color = textColor;
    n.opponentWaintingTime =
        &ui::AddLabel(area, "OpponentWaintingTime", "0:0", {kSearchTextWidth, 80}, 48, true);
    n.opponentWaintingTime->Place({0.5f, 0.5f}, {0, 0}, {kSearchTextWidth, 80});
    n.opponentWaintingTime->color = textColor;
    n.searchBackButton = &ui::AddButton(area, "Back", "UI_Back", kControlSize, buttonColor);
    n.searchBackButton->Place({0.5f, 0.5f}, {0, 140}, kControlSize);
    n.searchOpponentArea = &area;
}

void BuildInvitationPanel(MatchMakingNodes& n, ui::Node& layer) {
    ui::Node& block = ui::AddPanel(layer, "InvitationReceived", kInvitationBlock, blockColor);
    // The header is 64 units high, so the banner's top edge lies at 64 + 16 = 80 from the top,
    // clear of it.
    block.Place({0.5f, 0}, {0, kMenuHeaderHeight + kMargin}, kInvitationBlock);
    block.pivot = {0.5f, 0};
    block.SetActive(false);
    ui::Node& title = ui::AddLabel(block, "Title", "Menu_InvitationReceived",
                                   {kInvitationBlock.x - 2 * kMargin, 40}, 22);
    title.Place({0.5f, 0}, {0, kMargin}, {kInvitationBlock.x - 2 * kMargin, 40});
    title.color = textColor;
    n.invitationFriendSender = &ui::AddLabel(block, "InvitationFriendSender", "",
                                             {kInvitationBlock.x - 2 * kMargin, 44}, 30, true);
    n.invitationFriendSender->Place({0.5f, 0}, {0, 56}, {kInvitationBlock.x - 2 * kMargin, 44});
    n.invitationFriendSender->color = textColor;
    n.invitationReceivedTimer =
        &ui::AddLabel(block, "InvitationReceivedTimer", "", {120, 44}, 26, true);
    // The extra 6 puts the countdown on the controls' centre line: its box of 44 ends 22 above the
    // bottom edge, the controls of 56 end 16 above it, and both centres come out at 44.
    n.invitationReceivedTimer->Place({0.5f, 1}, {0, -kMargin - 6}, {120, 44});
    n.invitationReceivedTimer->color = mainIconColor;
    n.acceptButton = &ui::AddButton(block, "Accept", "Match_Accept", {150, 56}, goodColor);
    n.acceptButton->Place({1, 1}, {-kMargin, -kMargin}, {150, 56});
    n.declineButton = &ui::AddButton(block, "Decline", "Match_Decline", {150, 56}, warningColor);
    n.declineButton->Place({0, 1}, {kMargin, -kMargin}, {150, 56});
    n.invitationReceived = &block;
}

void BuildSendingPanel(MatchMakingNodes& n, ui::Node& layer) {
    ui::Node& backdrop = ui::AddPanel(layer, "InviteSendBackGround", {0, 0}, ui::Color::Black());
    backdrop.Stretch();
    // The backdrop has its final opacity from the start, because showSending only switches it on
    // and does not fade it in.
    backdrop.opacity = extraAreaWithBackgroundAlphaTarget;
    backdrop.SetActive(false);
    ui::Node& block = ui::AddPanel(layer, "InvitationSending", kSendingBlock, mainBackgroundColor);
    block.Place({0.5f, 0.5f}, {0, 0}, kSendingBlock);
    block.SetActive(false);
    ui::Node& title = ui::AddLabel(block, "Title", "Menu_InvitationSending",
                                   {kSendingBlock.x - 2 * kMargin, 60}, 26);
    title.Place({0.5f, 0}, {0, kMargin}, {kSendingBlock.x - 2 * kMargin, 60});
    title.color = textColor;
    ui::Node& bar = ui::AddPanel(block, "Bar", kBarSize, blockColor);
    bar.Place({0.5f, 1}, {0, -kMargin - kBarSize.y}, kBarSize);
    bar.hitTarget = false;
    ui::Node& fill = ui::AddPanel(bar, "SandingScale", {0, 0}, goodColor);
    fill.Stretch();
    // Stretch first spreads the fill over the bar, then the right anchor is pulled back to the
    // left edge, which leaves it empty. An anchor of 0.25 gives 0.25 * 360 = 90 units of fill.
    fill.anchorMax.x = 0;
    fill.hitTarget = false;
    n.inviteSendBackGround = &backdrop;
    n.invitationSending = &block;
    n.sandingScale = &fill;
}

}  // namespace

MatchMakingNodes BuildMatchMakingPanels(MenuNodes& menu) {
    MatchMakingNodes n;
    BuildSearchPanel(n, menu);
    // This layer joins the canvas after the menu's own layers, so its panels lie over the tabs and
    // the modal panels.
    ui::Node& layer = menu.canvas->AddChild("MatchMakingPanels").Stretch();
    layer.hitTarget = false;  // only its shown panels take taps
    BuildInvitationPanel(n, layer);
    BuildSendingPanel(n, layer);
    return n;
}

// The hooks hold `n` and `menu` by reference, so both must outlive the returned screen. The hooks
// isInviteToFightAvailable and saveAll are not set here; the caller adds them.
MatchMakingScreen MatchMakingScreenFor(MatchMakingNodes& n, GeneralMenuManager& menu,
                                       std::function<void()> loadGamePlay) {
    MatchMakingScreen s;
    s.showSearchPanel = [&n, &menu] { menu.ShowExtraTab(*n.searchOpponentArea); };
    s.hideSearchPanel = [&n, &menu] {
        // The hide hook may be called when the search is not up; the active flag keeps
        // HideExtraTab from running on a closed tab.
        if (n.searchOpponentArea->active)
            menu.HideExtraTab(*n.searchOpponentArea);
    };
    s.showWaitingTime = [&n](const std::string& text) { n.opponentWaintingTime->SetText(text); };
    s.showInvitation = [&n](const std::string& sender) {
        n.invitationFriendSender->SetText(sender);
        n.invitationReceived->SetActive(true);
    };
    s.showInvitationTimer = [&n](const std::string& text) {
        n.invitationReceivedTimer->SetText(text);
    };
    s.hideInvitation = [&n] { n.invitationReceived->SetActive(false); };
    // Backdrop and block are siblings in the layer, so both have to be switched. The fill is not
    // touched and keeps its last value until setSendingFill runs.
    s.showSending = [&n] {
        n.inviteSendBackGround->SetActive(true);
        n.invitationSending->SetActive(true);
    };
    // The value is a share of the bar, from 0 for empty to 1 for full. It is not clamped here, so
    // the caller keeps it in that range.
    s.setSendingFill = [&n](float fill) { n.sandingScale->anchorMax.x = fill; };
    s.hideSending = [&n] {
        n.inviteSendBackGround->SetActive(false);
        n.invitationSending->SetActive(false);
    };
    s.playButtonSound = [&menu] { menu.PlayMainButtonSound(); };
    s.loadGamePlay = std::move(loadGamePlay);
    return s;
}

}  // namespace chess
