/*
 * Wires one friend row's nodes to three actions: a tap on the row toggles its extra controls,
 * while remove and invite go out through the owner's callbacks, each of which may be left empty.
 */
#include "profile/friend_block.h"

namespace chess {

FriendBlock::FriendBlock(FriendBlockNodes nodes, const std::string& name, int rate,
                         std::string friendID, FriendBlockLinks links)
    : n_(nodes), name_(name), friendID_(std::move(friendID)), links_(std::move(links)) {
    n_.friendName->SetText(name);
    n_.friendRate->SetText(std::to_string(rate));
    // The handlers capture this, so the block must stay at one address for as long as its nodes
    // can be tapped.
    n_.row->OnClick([this] { ShowHideExtraFunctional(); });
    n_.removeButton->OnClick([this] { RemoveFriend(); });
    n_.inviteButton->OnClick([this] { InviteFriendToFight(); });
}

void FriendBlock::ShowHideExtraFunctional() {
    if (links_.playButtonSound)
        links_.playButtonSound();
    n_.extraFunctional->SetActive(!n_.extraFunctional->active);
}

void FriendBlock::RemoveFriend() {
    if (links_.playButtonSound)
        links_.playButtonSound();
    if (links_.removeFriend)
        links_.removeFriend(friendID_, name_);
}

void FriendBlock::InviteFriendToFight() {
    if (links_.playButtonSound)
        links_.playButtonSound();
    if (links_.inviteFriendToFight)
        links_.inviteFriendToFight(name_);
}

}  // namespace chess
