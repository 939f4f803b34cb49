// The match scene as the app builds it, headless, in a match on a match server (a server scene
// in this test) against a headless opponent, each reaching the server through its own fault
// relay. When the opponent's connection goes, the screen says so with the seconds left, and
// stops saying it when the opponent is back; when the app's own connection goes for six
// seconds, the app reconnects by itself, takes its seat back and rebuilds its board, which is
// then the server's.

#include <gtest/gtest.h>

#include <set>

#include "board/position_text.h"
#include "match/match_client.h"
#include "match/match_server_scene.h"
#include "match/player.h"
#include "match_screen/tests/app_scene_support.h"
#include "platform/log/log.h"
#include "platform/net/client_reconnect.h"
#include "testing/fault_relay.h"
#include "testing/real_time_pump.h"

namespace chess {
namespace {

struct LengthSquads : PlayerSquads {
    std::vector<PieceType> AISquad(const std::vector<PieceType>& stock) override { return stock; }
    int SquadPower(const std::vector<PieceType>& squad) const override {
        return static_cast<int>(squad.size());
    }
};

// The opponent: the headless client side of a match, which comes back after a loss.
struct Opponent {
    ManualClock clock;
    Scheduler scheduler{clock};
    net::NetworkLayer net{scheduler, testing::QuickNetSettings()};
    GameData gameData;
    LengthSquads squads;
    wire::SceneEndpoints endpoints = wire::AddSceneEndpoints(net);
    std::unique_ptr<MatchClient> client;
    PlayerSeat seat;
    net::ClientReconnect reconnect{scheduler, net};
    PlayerScene players{
        gameData, scheduler, net, &squads, nullptr, nullptr, {}, [this](const Player& p) {
            if (p.Object().IsOwnedHere())
                client->SetPlayerColor(p.Data().gameColor);
        }};
    testing::FaultRelay relay;
    explicit Opponent(uint16_t serverPort) : relay(serverPort, {}) {
        LoadGameDataOrExit(gameData);
        gameData.userData.displayName = std::string("Bot");
        gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        gameData.piecesInSquad = gameData.defaultSquad;
        gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalClient;
        MatchClientOptions options;
        options.moveDelaySeconds = 0.05;
        client = std::make_unique<MatchClient>(gameData, scheduler, endpoints, options);
        client->onResumed = [this] { reconnect.Done(); };
        endpoints.sceneManager.On<wire::scene_manager::RefreshTimeUI>(
            [](int32_t, int32_t, int32_t, int32_t) {});
        players.seat = &seat;
        players.reconnect = [this] {
            if (!reconnect.IsTrying())
                reconnect.Begin("127.0.0.1", relay.Port(), seat.graceSeconds);
            return true;
        };
        Player::InstallFactory(players);
    }
    ~Opponent() { net.StopClient(); }
};

TEST(GamePlayReconnectTest, TheScreenWaitsForALostOpponentAndRebuildsItsBoardAfterItsOwnLoss) {
    log::LogCapture logs;
    testing::MatchServerSide server;
    Opponent opponent(server.net.ServerPort());
    testing::FaultRelay appRelay(server.net.ServerPort(), {});
    testing::AppScene app("Player", appRelay.Port());
    testing::ScreenFixture& f = app.f;
    ASSERT_TRUE(app.Start());
    opponent.net.StartClient("127.0.0.1", opponent.relay.Port());

    // Every part runs on real time.
    auto pump = [&](const std::function<bool()>& done) {
        return testing::PumpInRealTime(done, [&](double step) {
            server.Step(step);
            opponent.net.Service();
            opponent.scheduler.AdvanceBy(opponent.clock, step);
            app.Step(step);
        });
    };
    MatchServerScene& scene = *server.scene;
    ASSERT_TRUE(
        pump([&] { return opponent.client->movesSeen() >= 1 && !opponent.seat.key.empty(); }));
    ui::Node* reconnecting = f.ui.Root().FindDeep("OpponentReconnecting");
    ASSERT_NE(reconnecting, nullptr);
    EXPECT_FALSE(reconnecting->active);

    // 1. The opponent's connection goes: the screen waits for it with the seconds left.
    opponent.relay.Blackout(1.5);
    ASSERT_TRUE(pump([&] { return reconnecting->active; }));
    EXPECT_TRUE(
        reconnecting->DisplayedText().starts_with("Waiting for your opponent to reconnect… "))
        << reconnecting->DisplayedText();
    EXPECT_TRUE(reconnecting->DisplayedText().ends_with(" s")) << reconnecting->DisplayedText();
    ASSERT_TRUE(pump([&] { return !reconnecting->active; })) << "the opponent is back";
    EXPECT_FALSE(scene.Manager().isGameEnded());

    // 2. The app's own connection goes for six seconds: it comes back by itself.
    appRelay.Blackout(6);
    ASSERT_TRUE(pump([&] { return logs.Contains("ResumeMatch"); }));
    EXPECT_TRUE(logs.Contains("Asking for the seat back"));
    EXPECT_FALSE(scene.Manager().isGameEnded());
    // Once the opponent's move (if it was to move) has arrived, the app's board shows the
    // server's pieces.
    ui::Node* pieces = f.ui.Root().FindDeep("Pieces");
    ASSERT_NE(pieces, nullptr);
    const auto onScreen = [&] {
        std::multiset<std::string> kinds;
        for (size_t i = 0; i < pieces->ChildCount(); ++i)
            if (const ui::Node& child = pieces->Child(i); child.name.starts_with("Piece_"))
                kinds.insert(child.name.substr(6));
        return kinds;
    };
    const auto onServer = [&] {
        std::multiset<std::string> kinds;
        for (const Place& place : scene.Manager().ServerBoard().Places())
            if (place.piece)
                kinds.insert(std::string(ToName(place.piece->pieceType)));
        return kinds;
    };
    EXPECT_TRUE(pump([&] {
        return scene.Manager().turnColor() != opponent.client->playerColor() &&
               opponent.client->movesSeen() == scene.Manager().moveNumber();
    }));
    EXPECT_EQ(onScreen(), onServer());
    EXPECT_EQ(logs.Count("ResumeMatch"), 1u);
    EXPECT_EQ(logs.Count("Error: the resumed board could not be built"), 0u);
}

}  // namespace
}  // namespace chess
