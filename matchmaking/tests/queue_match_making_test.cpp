// The play button against a real backend and real allocated match servers, with time driven
// by a manual clock: the ticket's polls, the fallback to the AI, matching two players, and
// every way a search is cancelled.

#include <gtest/gtest.h>

#include <regex>

#include "matchmaking/tests/match_making_rig.h"

namespace chess::test {
namespace {

class QueueMatchMakingTest : public ::testing::Test {
  protected:
    // The polls answered so far ("status: ..." lines).
    size_t Polls() const {
        size_t polls = 0;
        for (const std::string& line : rig.log.Lines())
            polls += line.starts_with("status: ");
        return polls;
    }
    // Presses play and waits until the ticket's routine runs; answers the second it began.
    int PlayAndAwaitTicket(TestPlayer& player) {
        player.manager->PlayButton();
        rig.RunUntil([&] { return player.manager->isSearching(); });
        rig.Settle();
        return rig.Seconds();
    }

    MatchMakingRig rig;
};

TEST_F(QueueMatchMakingTest, ARating1100PollsAtEverySeventhSecondAndFallsBackAtThe29th) {
    TestPlayer& player = rig.AddPlayer("Lonely", 1100);
    player.manager->PlayButton();
    player.manager->PlayButton();  // a quick second press makes no second ticket
    rig.RunUntil([&] { return player.manager->isSearching(); });
    rig.Settle();
    EXPECT_EQ(rig.log.Count("Submitting Ticket"), 1u);
    EXPECT_EQ(player.manager->maxWaitingTime(), 28);
    EXPECT_EQ(player.data.gamePlayParameters.multiplayerMode, MultiplayerMode::GlobalClient);

    // The polls, by the second waited at which each was answered.
    std::vector<int> polled;
    const int start = rig.Seconds();
    for (int waited = 0; waited <= 28; ++waited) {
        for (size_t n = polled.size(); n < Polls(); ++n)
            polled.push_back(waited);
        EXPECT_EQ(player.Count("GamePlay"), 0u) << "the fallback came early, at " << waited;
        rig.Advance(1);
    }
    EXPECT_EQ(polled, (std::vector<int>{0, 7, 14, 21, 28}));
    EXPECT_EQ(player.Calls("waited ").back(), "waited 0:28");

    // The 29th second: the tickets are cancelled and a server against the AI is asked for.
    rig.RunUntil([&] { return player.Count("GamePlay") == 1; });
    EXPECT_EQ(rig.Seconds() - start, 29);
    EXPECT_EQ(Polls(), 5u);
    EXPECT_TRUE(rig.log.Contains("Matchmaking ticket cancelled."));
    EXPECT_TRUE(player.manager->isTicketCancelled());
    const GamePlayParameters& p = player.data.gamePlayParameters;
    EXPECT_EQ(p.multiplayerMode, MultiplayerMode::GlobalvsAI);
    EXPECT_FALSE(p.vsFriend);
    EXPECT_EQ(p.address, "127.0.0.1");
    EXPECT_GT(p.port, 0);
    EXPECT_TRUE(std::regex_match(
        p.sessionID, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    // "0:0" when play was pressed, then every second from 0 to 28 waited.
    const auto shown = player.Calls("waited ");
    ASSERT_EQ(shown.size(), 30u);
    EXPECT_EQ(shown[0], "waited 0:0");
    EXPECT_EQ(shown[1], "waited 0:0");
    EXPECT_EQ(shown[8], "waited 0:7");
}

TEST_F(QueueMatchMakingTest, ARating300WaitsSevenSeconds) {
    TestPlayer& player = rig.AddPlayer("Newcomer", 300);
    const int start = PlayAndAwaitTicket(player);
    EXPECT_EQ(player.manager->maxWaitingTime(), 7);
    rig.Advance(7);
    EXPECT_EQ(player.Count("GamePlay"), 0u);
    EXPECT_EQ(Polls(), 2u);  // at 0 and 7
    rig.Advance(1);
    rig.RunUntil([&] { return player.Count("GamePlay") == 1; });
    EXPECT_EQ(rig.Seconds() - start, 8);
}

TEST_F(QueueMatchMakingTest, ACanceledTicketDoesNotEndTheSearch) {
    TestPlayer& player = rig.AddPlayer("Patient", 300);
    PlayAndAwaitTicket(player);
    // The ticket ends behind the search's back, as when the queue gives it up.
    bool cancelled = false;
    player.client.CancelAllMatchmakingTicketsForPlayer(
        "DefaultQueue", [&](int count) { cancelled = count == 1; },
        [](const BackendError& e) { ADD_FAILURE() << e.GenerateErrorReport(); });
    rig.RunUntil([&] { return cancelled; });
    rig.Advance(7);
    EXPECT_TRUE(rig.log.Contains("status: Canceled"));
    EXPECT_TRUE(player.manager->isSearching());
    rig.Advance(1);
    rig.RunUntil([&] { return player.Count("GamePlay") == 1; });
    EXPECT_EQ(player.data.gamePlayParameters.multiplayerMode, MultiplayerMode::GlobalvsAI);
}

TEST_F(QueueMatchMakingTest, TwoPlayersInTheQueueMeetOnOneServer) {
    TestPlayer& a = rig.AddPlayer("QueueA", 1100);
    TestPlayer& b = rig.AddPlayer("QueueB", 1120);
    a.manager->PlayButton();
    b.manager->PlayButton();
    rig.RunUntil([&] { return a.manager->isSearching() && b.manager->isSearching(); });
    // The pair is made between polls; the next poll of each finds it.
    for (int i = 0; i < 28 && (a.Count("GamePlay") == 0 || b.Count("GamePlay") == 0); ++i) {
        rig.Advance(1);
        rig.Settle();
    }
    rig.RunUntil([&] { return a.Count("GamePlay") == 1 && b.Count("GamePlay") == 1; });
    EXPECT_TRUE(rig.log.Contains("status: Matched"));
    EXPECT_TRUE(rig.log.Contains("Starting Match"));
    EXPECT_TRUE(rig.log.Contains(a.data.userData.entityId + "vs" + b.data.userData.entityId) ||
                rig.log.Contains(b.data.userData.entityId + "vs" + a.data.userData.entityId));
    const GamePlayParameters& pa = a.data.gamePlayParameters;
    const GamePlayParameters& pb = b.data.gamePlayParameters;
    for (const GamePlayParameters* p : {&pa, &pb}) {
        EXPECT_EQ(p->multiplayerMode, MultiplayerMode::GlobalClient);
        EXPECT_FALSE(p->vsFriend);
        EXPECT_GT(p->port, 0);
    }
    EXPECT_EQ(pa.sessionID, pb.sessionID);
    EXPECT_EQ(pa.address, pb.address);
    EXPECT_EQ(pa.port, pb.port);
    EXPECT_FALSE(a.manager->isSearching());
}

// Each way out of a search: the routine stops, the tickets are cancelled, play works again.
TEST_F(QueueMatchMakingTest, TheBackControlAndALossOfFocusCancelTheSearch) {
    const struct {
        const char* name;
        void (MatchMakingManager::*cancel)();
        bool pollsAfter;  // the back control starts the invitation polling again
        bool hidesPanel;  // the menu hides the panel itself on a lost connection
    } cases[] = {{"Back", &MatchMakingManager::BackButton, true, true},
                 {"Unfocus", &MatchMakingManager::OnUnFocus, false, true},
                 {"ConnectionLost", &MatchMakingManager::CancelMatchMaking, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer& player = rig.AddPlayer(c.name, 1100);
        PlayAndAwaitTicket(player);
        rig.Advance(2);
        const size_t polls = Polls();
        ASSERT_GE(polls, 1u);
        rig.log.Clear();
        (*player.manager.*c.cancel)();
        rig.RunUntil([&] { return player.manager->isTicketCancelled(); });
        EXPECT_TRUE(rig.log.Contains("Matchmaking ticket cancelled."));
        EXPECT_FALSE(player.manager->isSearching());
        EXPECT_EQ(player.manager->isWatchingInvitations(), c.pollsAfter);
        EXPECT_EQ(player.Count("search hidden"), c.hidesPanel ? 1u : 0u);
        rig.Advance(8);
        EXPECT_EQ(Polls(), 0u) << "polled " << polls << " times before, and again after";
        EXPECT_EQ(player.Count("GamePlay"), 0u);
        // The play button works again and makes a new ticket.
        player.manager->PlayButton();
        rig.RunUntil([&] { return player.manager->isSearching(); });
        player.manager->CancelMatchMaking();
        rig.RunUntil([&] { return player.manager->isTicketCancelled(); });
    }
}

TEST_F(QueueMatchMakingTest, ACancelWhileTheTicketIsOnItsWayCancelsItOnceMade) {
    TestPlayer& player = rig.AddPlayer("Hasty", 1100);
    player.manager->PlayButton();
    player.manager->OnUnFocus();  // before the ticket's answer
    rig.RunUntil([&] { return player.manager->isTicketCancelled(); });
    EXPECT_TRUE(rig.log.Contains("Matchmaking ticket cancelled."));
    rig.Advance(30);
    EXPECT_EQ(Polls(), 0u);
    EXPECT_EQ(player.Count("GamePlay"), 0u);
}

TEST_F(QueueMatchMakingTest, AMenuClosedWhileItsTicketIsOnItsWayLeavesNoTicketBehind) {
    TestPlayer& gone = rig.AddPlayer("Gone", 1100);
    gone.manager->PlayButton();
    gone.manager.reset();  // the scene changes before the ticket's answer
    rig.RunUntil(
        [&] { return rig.log.Contains("A ticket made after its search closed is cancelled."); });

    // Left waiting, the ticket would be this player's opponent: nobody comes, the AI does.
    TestPlayer& late = rig.AddPlayer("Late", 1100);
    PlayAndAwaitTicket(late);
    for (int i = 0; i <= 29 && late.Count("GamePlay") == 0; ++i)
        rig.Advance(1);
    rig.RunUntil([&] { return late.Count("GamePlay") == 1; });
    EXPECT_FALSE(rig.log.Contains("status: Matched"));
    EXPECT_EQ(late.data.gamePlayParameters.multiplayerMode, MultiplayerMode::GlobalvsAI);
}

TEST_F(QueueMatchMakingTest, TheModesOfTheTables) {
    TestPlayer& local = rig.AddPlayer("Local", 1100);
    local.manager->SetMultiplayerMode(MultiplayerMode::LocalvsAI);
    local.manager->PlayButton();
    EXPECT_EQ(local.Count("GamePlay"), 1u);  // at once, with the app's own server
    EXPECT_EQ(local.data.gamePlayParameters.multiplayerMode, MultiplayerMode::LocalvsAI);
    EXPECT_FALSE(rig.log.Contains("Submitting Ticket"));

    TestPlayer& global = rig.AddPlayer("Global", 1100);
    global.manager->SetMultiplayerMode(MultiplayerMode::GlobalvsAI);
    global.manager->PlayButton();
    rig.RunUntil([&] { return global.Count("GamePlay") == 1; });
    EXPECT_FALSE(rig.log.Contains("Submitting Ticket"));
    EXPECT_EQ(global.data.gamePlayParameters.multiplayerMode, MultiplayerMode::GlobalvsAI);
    EXPECT_GT(global.data.gamePlayParameters.port, 0);
}

}  // namespace
}  // namespace chess::test
