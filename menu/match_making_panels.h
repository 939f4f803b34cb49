#pragma once
// The matchmaking panels of the menu: the search for an opponent (an extra tab with the time
// waited and its back control), the invitation received (a banner with the sender, the
// countdown and the accept and decline controls) and the invitation being sent (a backdrop and
// a block with its fill bar). MatchMakingScreenFor gives MatchMakingManager its hooks onto
// them; the layout holds no behaviour.

#include <functional>

#include "matchmaking/match_making_manager.h"
#include "menu/general_menu_manager.h"
#include "menu/menu_layout.h"
#include "platform/ui/node.h"

namespace chess {

struct MatchMakingNodes {
    ui::Node* searchOpponentArea = nullptr;
    ui::Node* opponentWaintingTime = nullptr;
    ui::Node* searchBackButton = nullptr;
    ui::Node* invitationReceived = nullptr;
    ui::Node* invitationFriendSender = nullptr;
    ui::Node* invitationReceivedTimer = nullptr;
    ui::Node* acceptButton = nullptr;
    ui::Node* declineButton = nullptr;
    ui::Node* inviteSendBackGround = nullptr;
    ui::Node* invitationSending = nullptr;
    ui::Node* sandingScale = nullptr;  // the bar's fill: its right anchor is the fill
};

// Builds the panels into the menu's layers: the search among the extra tabs, the other two
// over the menu.
MatchMakingNodes BuildMatchMakingPanels(MenuNodes& menu);

// The hooks that show the panels through the menu shell; `loadGamePlay` opens the match.
MatchMakingScreen MatchMakingScreenFor(MatchMakingNodes& nodes, GeneralMenuManager& menu,
                                       std::function<void()> loadGamePlay);

}  // namespace chess
