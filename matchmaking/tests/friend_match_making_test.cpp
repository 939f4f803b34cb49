// Friend invitations between players against a real backend, with time driven by a manual
// clock: the start-up clean-up, the polling and its one invitation per answer, declining,
// the options, a quote in a name, accepting with a real allocated server, and the inviter's
// sending panel and watch.

#include <gtest/gtest.h>

#include "matchmaking/tests/match_making_rig.h"

namespace chess::test {
namespace {

constexpr int kInterval = MatchMakingRig::kFindLobbyInterval;

class FriendMatchMakingTest : public ::testing::Test {
  protected:
    // The menu opened: old invitations put aside, polling on.
    void OpenMenu(TestPlayer& player) {
        player.manager->FriendMatchMakingInit();
        rig.RunUntil([&] { return player.Count("lobbies put aside") == 1; });
        rig.Settle();
    }
    // A lobby of `from` that invites `to`; waits until it exists.
    void Invite(TestPlayer& from, const TestPlayer& to) {
        const size_t created = rig.log.Count("Lobby created!");
        from.manager->CreateLobbyForFriend(to.data.userData.displayName);
        rig.RunUntil([&] { return rig.log.Count("Lobby created!") == created + 1; });
        rig.Settle();
    }

    MatchMakingRig rig;
};

TEST_F(FriendMatchMakingTest, AnInvitationWaitingWhenTheMenuOpensIsNeverShown) {
    TestPlayer& inviter = rig.AddPlayer("Anna", 1000);
    TestPlayer& invitee = rig.AddPlayer("Boris", 1000);
    Invite(inviter, invitee);
    OpenMenu(invitee);
    EXPECT_TRUE(rig.log.Contains("There is UnInitialize Lobby!"));
    rig.RunUntil([&] { return rig.log.Contains("Lobby lefted"); });
    rig.RunUntil([&] { return invitee.manager->isWatchingInvitations(); });
    rig.Advance(3 * kInterval);
    EXPECT_GE(rig.log.Count("Lobbies got!"), 3u);
    EXPECT_EQ(invitee.Count("invitation from"), 0u);
}

TEST_F(FriendMatchMakingTest, OneInvitationPerPollAndADeclinedOneNeverComesBack) {
    TestPlayer& first = rig.AddPlayer("Anna", 1000);
    TestPlayer& second = rig.AddPlayer("Clara", 1000);
    TestPlayer& invitee = rig.AddPlayer("Boris", 1000);
    OpenMenu(invitee);
    EXPECT_TRUE(invitee.manager->isWatchingInvitations());
    Invite(first, invitee);
    Invite(second, invitee);

    // The next poll shows one of them, with its countdown over the interval and one second.
    rig.Advance(kInterval);
    ASSERT_EQ(invitee.Count("invitation from"), 1u);
    const std::string shownFirst = invitee.Calls("invitation from")[0];
    EXPECT_EQ(invitee.Calls("countdown "),
              (std::vector<std::string>{"countdown " + std::to_string(kInterval) + "..."}));
    invitee.manager->CancelInvitationToFight();
    EXPECT_EQ(invitee.calls.back().what, "invitation hidden");

    // The poll after shows the other one; then neither again.
    rig.Advance(kInterval);
    ASSERT_EQ(invitee.Count("invitation from"), 2u);
    EXPECT_NE(invitee.Calls("invitation from")[1], shownFirst);
    rig.Advance(kInterval + 1);  // the second one's countdown runs out
    EXPECT_EQ(invitee.calls.back().what, "invitation hidden");
    rig.Advance(3 * kInterval);
    EXPECT_EQ(invitee.Count("invitation from"), 2u);
    const auto countdown = invitee.Calls("countdown ");
    EXPECT_EQ(countdown.size(), 1u + kInterval + 1) << "the declined one stopped at once";
    EXPECT_EQ(countdown.back(), "countdown 0...");
}

TEST_F(FriendMatchMakingTest, TheOptionOffMakesNoSearchAndTheToggleOffShowsNothing) {
    TestPlayer& inviter = rig.AddPlayer("Anna", 1000);
    TestPlayer& invitee = rig.AddPlayer("Boris", 1000);
    OpenMenu(invitee);
    invitee.data.mainData.isFriendCanInviteToFight = false;
    Invite(inviter, invitee);
    rig.log.Clear();
    // Two of the invitee's polls, before the inviter's watch ends and it polls again.
    rig.Advance(3 * kInterval - 1);
    EXPECT_EQ(rig.log.Count("Lobbies got!"), 0u);

    invitee.data.mainData.isFriendCanInviteToFight = true;
    invitee.inviteToFightAvailable = false;
    rig.Advance(2 * kInterval);
    EXPECT_GE(rig.log.Count("Lobbies got!"), 2u);
    EXPECT_EQ(invitee.Count("invitation from"), 0u);

    invitee.inviteToFightAvailable = true;
    rig.Advance(kInterval);
    EXPECT_EQ(invitee.Calls("invitation from"), std::vector<std::string>{"invitation from Anna"});
}

TEST_F(FriendMatchMakingTest, AQuoteInANameOnlyComparesThatName) {
    TestPlayer& inviter = rig.AddPlayer("O'Neil", 1000);
    TestPlayer& invitee = rig.AddPlayer("D'Arcy", 1000);
    // A lobby for a name that would widen an unquoted filter.
    TestPlayer& other = rig.AddPlayer("Eve", 1000);
    other.manager->CreateLobbyForFriend("x' or string_key1 ne '");
    rig.RunUntil([&] { return rig.log.Count("Lobby created!") == 1; });
    OpenMenu(invitee);
    EXPECT_FALSE(rig.log.Contains("There is UnInitialize Lobby!"));
    Invite(inviter, invitee);
    rig.Advance(kInterval);
    EXPECT_EQ(invitee.Calls("invitation from"), std::vector<std::string>{"invitation from O'Neil"});
}

TEST_F(FriendMatchMakingTest, AnAcceptedInvitationBringsBothToOneServerUnrated) {
    TestPlayer& inviter = rig.AddPlayer("Anna", 1000);
    TestPlayer& invitee = rig.AddPlayer("Boris", 1000);
    OpenMenu(invitee);
    OpenMenu(inviter);
    Invite(inviter, invitee);
    EXPECT_FALSE(inviter.manager->isWatchingInvitations());
    EXPECT_EQ(inviter.Count("sending shown"), 1u);
    rig.Advance(kInterval);
    ASSERT_EQ(invitee.Count("invitation from Anna"), 1u);

    invitee.manager->AcceptInvitationToFight();
    EXPECT_FALSE(invitee.manager->isWatchingInvitations());
    rig.RunUntil([&] { return invitee.Count("GamePlay") == 1; });
    EXPECT_TRUE(rig.log.Contains("In Lobby!"));
    EXPECT_TRUE(rig.log.Contains("OnRequestMultiplayerServer"));
    rig.RunUntil([&] { return rig.log.Contains("Lobby updated!"); });

    // The inviter's next read of the lobby finds the server.
    rig.Advance(kInterval);
    rig.RunUntil([&] { return inviter.Count("GamePlay") == 1; });
    EXPECT_TRUE(rig.log.Contains("Go to GamePlay"));
    const GamePlayParameters& a = inviter.data.gamePlayParameters;
    const GamePlayParameters& b = invitee.data.gamePlayParameters;
    EXPECT_EQ(a.sessionID, b.sessionID);
    EXPECT_EQ(a.address, b.address);
    EXPECT_EQ(a.port, b.port);
    EXPECT_GT(a.port, 0);
    for (const GamePlayParameters* p : {&a, &b}) {
        EXPECT_EQ(p->multiplayerMode, MultiplayerMode::GlobalClient);
        EXPECT_TRUE(p->vsFriend);
    }
    EXPECT_TRUE(rig.log.Contains("gamePlayParameters.port " + std::to_string(b.port)));
    EXPECT_TRUE(rig.log.Contains("gamePlayParameters.address " + b.address));
}

// Like a search, a friend match starts from the squad saved at once: the sending saves before
// the lobby is asked for, the accepting before the lobby is joined.
TEST_F(FriendMatchMakingTest, SendingAndAcceptingSaveFirst) {
    TestPlayer& inviter = rig.AddPlayer("Anna", 1000);
    TestPlayer& invitee = rig.AddPlayer("Boris", 1000);
    OpenMenu(invitee);
    OpenMenu(inviter);
    EXPECT_EQ(inviter.Count("saved"), 0u);
    inviter.manager->CreateLobbyForFriend("Boris");
    EXPECT_EQ(inviter.Count("saved"), 1u);
    EXPECT_FALSE(rig.log.Contains("Lobby created!"));
    rig.RunUntil([&] { return rig.log.Contains("Lobby created!"); });
    rig.Advance(kInterval);
    ASSERT_EQ(invitee.Count("invitation from Anna"), 1u);

    EXPECT_EQ(invitee.Count("saved"), 0u);
    invitee.manager->AcceptInvitationToFight();
    EXPECT_EQ(invitee.Count("saved"), 1u);
    EXPECT_FALSE(rig.log.Contains("In Lobby!"));
    rig.RunUntil([&] { return invitee.Count("GamePlay") == 1; });
    EXPECT_EQ(invitee.Count("saved"), 1u);
    EXPECT_EQ(inviter.Count("saved"), 1u);
}

TEST_F(FriendMatchMakingTest, TheSendingPanelFillsInSecondStepsAndTheWatchEndsInPolling) {
    TestPlayer& inviter = rig.AddPlayer("Anna", 1000);
    TestPlayer& invitee = rig.AddPlayer("Boris", 1000);
    const double created = [&] {
        Invite(inviter, invitee);
        return rig.clock.Now();
    }();
    rig.Advance(2 * kInterval + 1);
    std::vector<ScreenCall> sending;
    for (const ScreenCall& call : inviter.calls)
        if (call.what.starts_with("fill ") || call.what.starts_with("sending "))
            sending.push_back({call.at - created, call.what});
    std::vector<ScreenCall> expected{{0, "sending shown"}};
    for (int t = 0; t <= 2 * kInterval; ++t)
        expected.push_back({static_cast<double>(t),
                            "fill " + std::to_string(static_cast<float>(t) / (2 * kInterval))});
    expected.push_back({2.0 * kInterval + 1, "sending hidden"});
    EXPECT_EQ(sending, expected);

    // Read at 0, 1 and 2 intervals; polling again after the third.
    EXPECT_FALSE(inviter.manager->isWatchingInvitations());
    rig.Advance(kInterval - 1);
    EXPECT_EQ(rig.log.Count("Got Lobby Update as Inviter"), 3u);
    EXPECT_TRUE(inviter.manager->isWatchingInvitations());
    EXPECT_EQ(inviter.Count("GamePlay"), 0u);
}

}  // namespace
}  // namespace chess::test
