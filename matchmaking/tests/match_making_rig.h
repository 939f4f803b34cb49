#pragma once
// What the matchmaking tests share: a real chess-backend on a free loopback port that starts
// real chess-match-server processes in a port block of the test's own, the main thread's
// scheduler on a manual clock (the answers of the backend still come on their own), players
// signed in by device id with a manager each, and a screen that writes down what it was told
// and when.

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/assets_path.h"
#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "matchmaking/match_making_manager.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/tests/backend_process.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "testing/port_block.h"

namespace chess::test {

// One thing the manager asked of its panels, at the manual clock's second.
struct ScreenCall {
    double at;
    std::string what;
    bool operator==(const ScreenCall&) const = default;
};

struct TestPlayer {
    TestPlayer(Scheduler& scheduler, const std::string& url)
        : client(scheduler, {url, backend_defaults::kTitleId, {}, 15}) {}

    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const ScreenCall& call : calls)
            if (call.what.starts_with(prefix))
                found.push_back(call.what);
        return found;
    }
    size_t Count(const std::string& prefix) const { return Calls(prefix).size(); }

    BackendClient client;
    GameData data;
    std::vector<ScreenCall> calls;
    bool inviteToFightAvailable = true;
    std::unique_ptr<MatchMakingManager> manager;
};

class MatchMakingRig {
    testing::PortBlock ports_;  // before the backend that uses it

  public:
    static constexpr int kFindLobbyInterval = 3;

    MatchMakingRig()
        : process({"--match-server-ports", Ports(), "--match-server-pool", "0",
                   "--matchmaking-interval-ms", "20"}),
          scheduler(clock) {}

    // A new account with this name and stored rating, and its manager.
    TestPlayer& AddPlayer(const std::string& displayName, int rate) {
        auto& player =
            *players_.emplace_back(std::make_unique<TestPlayer>(scheduler, process.Url()));
        EXPECT_FALSE(LoadGameData(AssetsDirectory(), player.data));
        bool done = false;
        player.client.LoginWithDeviceId(
            "device-" + displayName + "-" + std::to_string(players_.size()), true,
            [&](const SignInResult&) {
                player.client.UpdateDisplayName(
                    displayName,
                    [&] {
                        player.client.UpdatePlayerStatistics(
                            {{"Rate", rate}}, [&] { done = true; }, Fail());
                    },
                    Fail());
            },
            Fail());
        RunUntil([&] { return done; });
        player.data.userData.displayName = displayName;
        player.data.userData.entityId = player.client.EntityId();
        player.data.userData.rate = rate;
        player.data.mainData.isFriendCanInviteToFight = true;
        MatchMakingSettings settings;
        settings.findLobbyInterval = kFindLobbyInterval;
        player.manager = std::make_unique<MatchMakingManager>(scheduler, player.client, player.data,
                                                              settings, Screen(player));
        player.manager->SetMultiplayerMode(MultiplayerMode::GlobalClient);
        player.manager->SetBuildID("default");
        return player;
    }

    // Runs frames until `done` answers true; fails the test after 60 s without it.
    void RunUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            scheduler.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "the awaited state did not come";
    }

    // Waits until every request the players made so far has been answered: a client sends
    // its requests one after another, so the answer to one more settles all before it.
    void Settle() {
        for (auto& player : players_) {
            bool answered = false;
            player->client.GetUserData([&](const auto&) { answered = true; },
                                       [&](const BackendError&) { answered = true; });
            RunUntil([&] { return answered; });
        }
    }

    // Moves the clock on one second at a time, settling the answers after each.
    void Advance(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            scheduler.AdvanceBy(clock, 1);
            Settle();
        }
    }

    int Seconds() const { return static_cast<int>(clock.Now()); }

    log::LogCapture log;
    BackendProcess process;
    ManualClock clock;
    Scheduler scheduler;

  private:
    static BackendClient::OnError Fail() {
        return [](const BackendError& error) { ADD_FAILURE() << error.GenerateErrorReport(); };
    }

    std::string Ports() {
        return std::to_string(ports_.First()) + "-" + std::to_string(ports_.First() + 49);
    }

    MatchMakingScreen Screen(TestPlayer& player) {
        auto note = [this, &player](std::string what) {
            player.calls.push_back({clock.Now(), std::move(what)});
        };
        MatchMakingScreen s;
        s.showSearchPanel = [note] { note("search shown"); };
        s.hideSearchPanel = [note] { note("search hidden"); };
        s.showWaitingTime = [note](const std::string& text) { note("waited " + text); };
        s.showInvitation = [note](const std::string& sender) { note("invitation from " + sender); };
        s.showInvitationTimer = [note](const std::string& text) { note("countdown " + text); };
        s.hideInvitation = [note] { note("invitation hidden"); };
        s.showSending = [note] { note("sending shown"); };
        s.setSendingFill = [note](float fill) { note("fill " + std::to_string(fill)); };
        s.hideSending = [note] { note("sending hidden"); };
        s.playButtonSound = [note] { note("sound"); };
        s.saveAll = [note] { note("saved"); };
        s.loadGamePlay = [note] { note("GamePlay"); };
        s.isInviteToFightAvailable = [&player] { return player.inviteToFightAvailable; };
        s.lobbyUnInitialized = [note] { note("lobbies put aside"); };
        return s;
    }

    std::vector<std::unique_ptr<TestPlayer>> players_;
};

}  // namespace chess::test
