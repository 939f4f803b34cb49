#pragma once
// The profile tab's nodes, built once in the tab's area: the player's name and rating, the
// friends list with its add-friend controls, the options over the tab (name, referral code,
// language, the three toggles, the sound slider, the account's linking, log-out and its
// warning, the community control), and the notice of a sent invitation. A friend's row is
// the template kFriendBlockTemplate. The ProfileManager shows, fills and wires them; the
// layout holds no behaviour.

#include <vector>

#include "platform/ui/node.h"
#include "platform/ui/ui.h"

namespace chess {

inline constexpr const char* kFriendBlockTemplate = "FriendBlock";

struct ProfileNodes {
    ui::Node* playerName = nullptr;
    ui::Node* rateAmount = nullptr;
    ui::Node* winsAmount = nullptr;
    ui::Node* lossesAmount = nullptr;

    // The friends list and the add-friend controls.
    ui::Node* addFriendButton = nullptr;
    ui::Node* addFriendsBlock = nullptr;
    ui::Node* friendDisplayName = nullptr;  // input
    ui::Node* addFriendConfirm = nullptr;
    ui::Node* addFriendCancel = nullptr;
    ui::Node* friendNameErrorMessage = nullptr;
    ui::Node* friendsList = nullptr;         // the scroll view
    ui::Node* friendsListContent = nullptr;  // its vertical list
    ui::Node* optionsButton = nullptr;

    // The options, over the whole tab.
    ui::Node* optionsArea = nullptr;
    ui::Node* optionsClose = nullptr;
    ui::Node* optionButtons = nullptr;
    ui::Node* changeNameButton = nullptr;
    ui::Node* affiliateCodeButton = nullptr;
    ui::Node* languageButton = nullptr;
    ui::Node* isShowPossibleMoves = nullptr;       // toggle
    ui::Node* isShowKingThreat = nullptr;          // toggle
    ui::Node* isInviteToFightAvailable = nullptr;  // toggle
    ui::Node* soundSlider = nullptr;
    ui::Node* accountState = nullptr;  // whether the account has an e-mail login
    ui::Node* createAccountButton = nullptr;
    ui::Node* communityButton = nullptr;
    ui::Node* logOutButton = nullptr;

    ui::Node* changeNameBlock = nullptr;
    ui::Node* inputNewName = nullptr;
    ui::Node* changeNameConfirm = nullptr;
    ui::Node* changeNameCancel = nullptr;
    ui::Node* nameErrorMessage = nullptr;

    ui::Node* affiliateCodeBlock = nullptr;
    ui::Node* inputAffiliateCode = nullptr;
    ui::Node* affiliateCodeConfirm = nullptr;
    ui::Node* affiliateCodeCancel = nullptr;
    ui::Node* affiliateCodeErrorMessage = nullptr;

    ui::Node* logOutAlarm = nullptr;  // the warning before logging out of an unlinked account
    ui::Node* logOutAlarmLink = nullptr;
    ui::Node* logOutAlarmAnyway = nullptr;
    ui::Node* logOutAlarmCancel = nullptr;

    ui::Node* languageArea = nullptr;
    std::vector<ui::Node*> languageButtons;  // one per locale, in the locales' order

    ui::Node* fightFriendNotification = nullptr;
    ui::Node* fightFriendText = nullptr;
    ui::Node* fightFriendClose = nullptr;
};

// Builds the tab's nodes in `area` and registers the friend block's template with `ui`.
ProfileNodes BuildProfileScreen(ui::Ui& ui, ui::Node& area);

// The parts of one friend block made from the template.
struct FriendBlockNodes {
    ui::Node* block = nullptr;
    ui::Node* row = nullptr;  // taps show and hide the actions
    ui::Node* friendName = nullptr;
    ui::Node* friendRate = nullptr;
    ui::Node* extraFunctional = nullptr;
    ui::Node* removeButton = nullptr;
    ui::Node* inviteButton = nullptr;
};

FriendBlockNodes FriendBlockNodesOf(ui::Node& block);

}  // namespace chess
