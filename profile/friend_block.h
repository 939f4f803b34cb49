#pragma once
// FriendBlock: one row of the friends list, a player friend or an AI friend. A tap on the row
// shows or hides its actions (invite to a match, remove); the block hands both to its owner.
//
// Usage (the profile):
//   FriendBlock block(FriendBlockNodesOf(node), name, rate, id, links);

#include <functional>
#include <string>

#include "profile/profile_layout.h"

namespace chess {

// What a block reaches outside itself.
struct FriendBlockLinks {
    std::function<void()> playButtonSound;
    std::function<void(const std::string& friendID, const std::string& friendName)> removeFriend;
    std::function<void(const std::string& friendName)> inviteFriendToFight;
};

class FriendBlock {
  public:
    // The friendID of an AI friend.
    static constexpr const char* kAIFriendID = "AIFriend";

    FriendBlock(FriendBlockNodes nodes, const std::string& name, int rate, std::string friendID,
                FriendBlockLinks links);
    FriendBlock(const FriendBlock&) = delete;
    FriendBlock& operator=(const FriendBlock&) = delete;

    void ShowHideExtraFunctional();
    void RemoveFriend();
    void InviteFriendToFight();

    const std::string& friendID() const { return friendID_; }
    const std::string& friendName() const { return name_; }
    const FriendBlockNodes& nodes() const { return n_; }

  private:
    FriendBlockNodes n_;
    std::string name_;
    std::string friendID_;
    FriendBlockLinks links_;
};

}  // namespace chess
