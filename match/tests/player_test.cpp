/*
 * Runs player objects over loopback connections between nodes in one process and checks what the
 * server then knows about each client. The owning client announces the data of its GameData, the
 * server keeps it as a MatchPlayer, and once the server has sent the starting information back the
 * client counts as synced and asks for the board. A Side holds one process's node, data and scene
 * and can be server, client or both at once. Messages move only while a test pumps the nodes, and
 * timed waits need the clock advanced.
 */
#include "match/player.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "platform/net/tests/net_test_support.h"

namespace chess {
namespace {

using net::testing::Node;
using net::testing::PumpUntil;

// Gives results that can be worked out by hand: the AI's squad is the first two entries of the
// stock, and each piece has a power of 10.
struct CountingSquads : PlayerSquads {
    std::vector<PieceType> AISquad(const std::vector<PieceType>& stock) override {
        // The smaller of 2 and the size keeps the end iterator inside a stock that holds fewer
        // than two pieces.
        return std::vector<PieceType>(stock.begin(),
                                      stock.begin() + std::min<size_t>(2, stock.size()));
    }
    int SquadPower(const std::vector<PieceType>& squad) const override {
        return static_cast<int>(squad.size()) * 10;
    }
};

// Counts the two ways a lost connection is shown, so a test can check that one happened and the
// other did not.
struct RecordingScreen : PlayerScreen {
    int tutorialRestarts = 0, disconnections = 0;
    void SetNeedTutorialRestart() override { ++tutorialRestarts; }
    void Disconnected() override { ++disconnections; }
};

// One process of the match with player objects, a scene, and what the player reaches.
struct Side {
    // The scene and playerScene below are built from node, gameData, squads and screen, so those
    // must be declared before them.
    Node node;
    GameData gameData;
    CountingSquads squads;
    RecordingScreen screen;
    wire::SceneEndpoints scene;
    PlayerScene playerScene;
    // Copies, since the player's own data goes away with its object after the callback.
    std::vector<MatchPlayer> stoppedOnServer;
    int boardRequests = 0;

    Side()
        : scene(wire::AddSceneEndpoints(node.net)),
          playerScene{gameData,
                      node.scheduler,
                      node.net,
                      &squads,
                      &screen,
                      nullptr,
                      [this](const MatchPlayer& p, bool) { stoppedOnServer.push_back(p); },
                      {}} {
        Player::InstallFactory(playerScene);
        // The server's end of the board request; counting shows whether a client asked more than
        // once.
        scene.gameManager.On<wire::game_manager::StartBoardGenerating>([this] { ++boardRequests; });
        UserData& u = gameData.userData;
        u.displayName = "Ann";
        u.backendId = "ACC1";
        u.rate = 1612;
        u.wins = 3;
        u.losses = 4;
        gameData.progressData.extraRatingInfo = {350.0, 0.06};
        gameData.progressData.battlePassPoints = 21;
        gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalClient;
        gameData.gamePlayParameters.rateLimit = 2500;
        // Three pieces in the squad, which makes a power of 30, and below it three Bishops and a
        // Spy, a stock of four.
        gameData.piecesInSquad.pieceTypeAmount[PieceType::King] = 1;
        gameData.piecesInSquad.pieceTypeAmount[PieceType::Rook] = 2;
        gameData.piecesInStock.pieceTypeAmount[PieceType::Bishop] = 3;
        gameData.piecesInStock.pieceTypeAmount[PieceType::Spy] = 1;
    }
    // The player objects use the scene above, so they stop before it goes.
    ~Side() {
        node.net.StopClient();
        node.net.StopServer();
    }
    // Null until the server's player object has arrived at this client, so call it after pumping.
    Player* Own() {
        for (net::NetObject* o : node.net.PlayerObjects())
            if (o->IsOwnedHere())
                return o->FindBehaviour<Player>();
        return nullptr;
    }
    std::vector<MatchPlayer*> Counted() { return Player::Link(node.net).players(); }
    void Run() { node.scheduler.RunFrame(); }
};

TEST(Player, SquadAsListRepeatsEachKindByItsCount) {
    PiecesAmount squad;
    squad.pieceTypeAmount[PieceType::Pawn] = 2;
    squad.pieceTypeAmount[PieceType::Knight] = 1;
    squad.pieceTypeAmount[PieceType::Queen] = 0;
    squad.pieceTypeAmount[PieceType::Rook] = -1;
    // Counts of 0 and below add nothing, so 2 Pawns, 1 Knight, 0 Queens and -1 Rooks make three
    // entries.
    EXPECT_EQ(Player::SquadAsList(squad),
              (std::vector<PieceType>{PieceType::Pawn, PieceType::Pawn, PieceType::Knight}));
    PiecesAmount none;
    none.pieceTypeAmount[PieceType::Pawn] = 0;
    EXPECT_TRUE(Player::SquadAsList(none).empty());
}

TEST(Player, ShuffleKeepsTheEntriesAndShortListsAlone) {
    std::vector<int> empty, one{7};
    EXPECT_TRUE(Player::Shuffle(empty).empty());
    EXPECT_EQ(Player::Shuffle(one), std::vector<int>{7});
    std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
    Player::Shuffle(many);
    // Sorting undoes the unknown order, so the comparison shows that no entry was lost or doubled.
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Player, TheOwningClientAnnouncesItselfAndAsksForTheBoardOnceSynced) {
    Side server, client;
    int connected = 0;
    auto sub = Player::OnNewPlayerConnected().Subscribe([&] { ++connected; });
    ASSERT_TRUE(server.node.net.StartServer("127.0.0.1", 0));
    client.node.net.StartClient("127.0.0.1", server.node.net.ServerPort());
    auto all = {&server.node.net, &client.node.net};
    // The server counts the player once its announcement has arrived, so its data can be read from
    // here on.
    ASSERT_TRUE(PumpUntil(all, [&] { return server.Counted().size() == 1; }));
    EXPECT_EQ(connected, 1);
    const MatchPlayer& got = *server.Counted()[0];
    EXPECT_EQ(got.playerName, "Ann");
    EXPECT_EQ(got.rateLimit, 2500);
    EXPECT_FALSE(got.vsAI);
    EXPECT_FALSE(got.sessionID.has_value()) << "no session id travels as null";
    EXPECT_TRUE(got.AIsquad.empty());
    // The squad is announced in a shuffled order, so a sorted copy is compared. The stock below is
    // compared as it came.
    std::vector<PieceType> squad = got.squad;
    std::sort(squad.begin(), squad.end());
    EXPECT_EQ(squad, (std::vector<PieceType>{PieceType::Rook, PieceType::Rook, PieceType::King}));
    EXPECT_EQ(got.stock, (std::vector<PieceType>{PieceType::Bishop, PieceType::Bishop,
                                                 PieceType::Bishop, PieceType::Spy}));
    EXPECT_EQ(got.squadPower, 30);
    EXPECT_EQ(got.gameEndPlayerInfo.rate, 1612);
    EXPECT_EQ(got.gameEndPlayerInfo.backendID, "ACC1");
    EXPECT_EQ(got.gameEndPlayerInfo.extraRatingInfo.ratingDeviation, 350.0);
    EXPECT_EQ(got.gameEndPlayerInfo.battlePassPoints, 21);
    EXPECT_EQ(got.gameEndPlayerInfo.losses, 4);

    // Not synchronised: the owning client keeps waiting, every 0.1 s.
    client.node.scheduler.AdvanceBy(client.node.clock, 1.0);
    EXPECT_FALSE(client.Own()->IsSynced());
    // No match runs on this server, so the test itself sends the starting information that lets
    // the client go on.
    Player::Link(server.node.net)
        .initializeInitInfoOnObserver(got, GameColor::White, std::string("Ann"), 1612,
                                      TutorialStage::TutorialPassed, false);
    int synced = 0;
    // The callback may run for objects of other players too; adding the ownership flag counts this
    // client's own object alone.
    client.playerScene.onSynced = [&](const Player& p) { synced += p.Object().IsOwnedHere(); };
    ASSERT_TRUE(PumpUntil(all, [&] { return client.Own()->IsSynced(); }));
    EXPECT_EQ(synced, 1);
    EXPECT_EQ(client.Own()->Data().gameColor, GameColor::White);
    // The client looks again every 0.1 s, so one more interval has to pass before it notices and
    // asks.
    client.node.scheduler.AdvanceBy(client.node.clock, 0.1);
    ASSERT_TRUE(PumpUntil(all, [&] { return server.boardRequests == 1; }));
    // Ten more intervals, after which a repeated request would show at the server.
    client.node.scheduler.AdvanceBy(client.node.clock, 1.0);
    server.node.net.Service();
    EXPECT_EQ(server.boardRequests, 1) << "asked once";
}

TEST(Player, AgainstTheAITheClientSendsTheAIsSquad) {
    Side server, client;
    client.gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalvsAI;
    client.gameData.gamePlayParameters.sessionID = "S-1";
    ASSERT_TRUE(server.node.net.StartServer("127.0.0.1", 0));
    client.node.net.StartClient("127.0.0.1", server.node.net.ServerPort());
    ASSERT_TRUE(PumpUntil({&server.node.net, &client.node.net},
                          [&] { return server.Counted().size() == 1; }));
    const MatchPlayer& got = *server.Counted()[0];
    EXPECT_TRUE(got.vsAI);
    EXPECT_EQ(got.sessionID, "S-1");
    // The first two entries of the client's stock of three Bishops and a Spy, with a power of 2 *
    // 10.
    EXPECT_EQ(got.AIsquad, (std::vector<PieceType>{PieceType::Bishop, PieceType::Bishop}));
    EXPECT_EQ(got.AIsquadPower, 20);
}

TEST(Player, ASeededClientAnnouncesItsSquadInTheSeedsOrder) {
    Side server, client;
    // Together with the King and two Rooks this makes nine pieces of five kinds, so the seed's
    // order is unlikely to come about by chance.
    for (PieceType kind : {PieceType::Pawn, PieceType::Knight, PieceType::Queen})
        client.gameData.piecesInSquad.pieceTypeAmount[kind] = 2;
    client.playerScene.squadOrderSeed = [] { return uint64_t{71}; };
    ASSERT_TRUE(server.node.net.StartServer("127.0.0.1", 0));
    client.node.net.StartClient("127.0.0.1", server.node.net.ServerPort());
    ASSERT_TRUE(PumpUntil({&server.node.net, &client.node.net},
                          [&] { return server.Counted().size() == 1; }));
    // The same list in the same starting order, shuffled with the same seed, must give the
    // announced order. A change to either the list's order or the shuffle would break this.
    std::vector<PieceType> expected = Player::SquadAsList(client.gameData.piecesInSquad);
    Random random(71);
    Shuffle(expected, random);
    EXPECT_EQ(server.Counted()[0]->squad, expected);
}

TEST(Player, InTheAppTheSharedObjectHoldsTheClientsEntriesThenTheReceivedOnes) {
    Side host;
    host.gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::LocalvsAI;
    ASSERT_TRUE(host.node.net.StartServer("127.0.0.1", 0));
    host.node.net.StartClient("localhost", host.node.net.ServerPort());
    ASSERT_TRUE(PumpUntil({&host.node.net}, [&] { return host.Counted().size() == 1; }));
    // Client and server share one player object here, so the received entries are added to those
    // the client filled in: 3 + 3 pieces in the squad, 4 + 4 in the stock and 2 + 2 for the AI.
    EXPECT_EQ(host.Counted()[0]->squad.size(), 6u);
    EXPECT_EQ(host.Counted()[0]->stock.size(), 8u);
    EXPECT_EQ(host.Counted()[0]->AIsquad.size(), 4u);
    EXPECT_TRUE(host.Counted()[0]->vsAI);
}

TEST(Player, APlayerWhoLeavesLosesOnTheServerAndSeesTheDisconnection) {
    Side server, client;
    ASSERT_TRUE(server.node.net.StartServer("127.0.0.1", 0));
    client.node.net.StartClient("127.0.0.1", server.node.net.ServerPort());
    auto all = {&server.node.net, &client.node.net};
    ASSERT_TRUE(PumpUntil(all, [&] { return server.Counted().size() == 1; }));
    client.node.net.StopClient();
    // The leaving client's screen is told within StopClient, without pumping. The server learns of
    // it only when the nodes are pumped below.
    EXPECT_EQ(client.screen.disconnections, 1);
    EXPECT_EQ(client.screen.tutorialRestarts, 0);
    ASSERT_TRUE(PumpUntil(all, [&] { return server.stoppedOnServer.size() == 1; }));
    EXPECT_EQ(server.stoppedOnServer[0].playerName, "Ann");
}

TEST(Player, ATutorialClientThatLosesItsServerReturnsToTheMenu) {
    Side server, client;
    // A stage before TutorialPassed is what turns the lost connection into a tutorial restart
    // instead of a disconnection message.
    client.gameData.mainData.tutorialStage = TutorialStage::Stage4x8_1;
    ASSERT_TRUE(server.node.net.StartServer("127.0.0.1", 0));
    client.node.net.StartClient("127.0.0.1", server.node.net.ServerPort());
    auto all = {&server.node.net, &client.node.net};
    ASSERT_TRUE(PumpUntil(all, [&] { return server.Counted().size() == 1; }));
    server.node.net.StopServer();
    ASSERT_TRUE(PumpUntil(all, [&] { return !client.node.net.IsClient(); }));
    EXPECT_EQ(client.screen.tutorialRestarts, 1);
    EXPECT_EQ(client.screen.disconnections, 0);
}

TEST(Player, OnlyTheOwningClientAnnouncesAPlayerObject) {
    Side server, a, b;
    ASSERT_TRUE(server.node.net.StartServer("127.0.0.1", 0));
    a.node.net.StartClient("127.0.0.1", server.node.net.ServerPort());
    b.node.net.StartClient("127.0.0.1", server.node.net.ServerPort());
    auto all = {&server.node.net, &a.node.net, &b.node.net};
    ASSERT_TRUE(PumpUntil(all, [&] {
        // The second client must know both objects, because it is going to send through its copy
        // of the first client's one.
        return server.Counted().size() == 2 && b.node.net.PlayerObjects().size() == 2;
    }));
    // Started after both players have joined, so the refusal is expected to be the first line
    // captured.
    log::LogCapture logs;
    net::NetObject* aObject = nullptr;
    // Of the two objects this client sees, the one it does not own belongs to the other client.
    for (net::NetObject* o : b.node.net.PlayerObjects())
        if (!o->IsOwnedHere())
            aObject = o;
    ASSERT_NE(aObject, nullptr);
    const wire::player::InitializeOnServer::Args forged{
        std::string("Mallory"),       9999, false, false, std::nullopt, {}, {}, {}, 0, 0, {},
        TutorialStage::TutorialPassed};
    // Send takes the arguments one by one, so the tuple is unpacked into them.
    std::apply(
        [&](const auto&... v) {
            aObject->Find<wire::player::Calls>()->Send<wire::player::InitializeOnServer>(v...);
        },
        forged);
    ASSERT_TRUE(PumpUntil(all, [&] { return logs.Lines().size() == 1; }));
    EXPECT_TRUE(logs.Lines()[0].starts_with("InitializeOnServer refused: connection "));
    // The refused announcement must leave both players as they were, so the name it carried
    // appears nowhere.
    for (MatchPlayer* p : server.Counted())
        EXPECT_EQ(p->playerName, "Ann");
}

}  // namespace
}  // namespace chess
