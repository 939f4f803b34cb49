// The seats a match server keeps for players whose connection is lost, with a manual clock:
// the keys handed out, the grace time with the clock running and the countdown every client
// hears, the seat taken back with its key and the whole match sent to the returning client,
// keys that open nothing, a player coming back twice, a new key lost on the way, both players
// away at once, and the end by Disconnect when nobody comes back.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "match/game_manager.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"

namespace chess::test {
namespace {

constexpr int kW = 2;  // GameColor numbers
constexpr int kB = 1;
constexpr int kSeatSeconds = 3;

class GameManagerSeatsTest : public ::testing::Test {
  protected:
    // Two people, seats kept for `seconds`; connection 1 (the weaker squad) plays White.
    void Start(int seconds = kSeatSeconds, bool startBoard = true) {
        gm = std::make_unique<GameManager>(TestGameData(), scheduler, host, nullptr, 10, 60);
        gm->SetReconnectSeconds(seconds);
        host.AddPlayer(1, 40);
        gm->OnNewPlayerConnected();
        host.AddPlayer(2, 41);
        gm->OnNewPlayerConnected();
        if (startBoard) {
            gm->StartBoardGenerating(1);
            gm->StartBoardGenerating(2);
        }
    }
    // The player object of `connection` stops on the server, its connection lost (or left).
    void Stop(net::ConnectionId connection, bool lost = true) {
        for (auto it = host.players.begin(); it != host.players.end(); ++it) {
            if ((*it)->connection != connection)
                continue;
            const MatchPlayer gone = **it;
            host.players.erase(it);
            gm->OnPlayerStopped(gone, lost);
            return;
        }
    }
    // A new connection asks for a seat with `key`, as its player object does; a connection
    // that still held the seat goes first.
    bool Reclaim(net::ConnectionId connection, const std::string& key) {
        std::optional<GameManager::SeatReclaim> reclaim = gm->ReclaimSeat(connection, key);
        if (!reclaim)
            return false;
        if (reclaim->replaced)
            Stop(*reclaim->replaced);
        host.players.push_back(std::make_unique<MatchPlayer>(reclaim->player));
        gm->OnSeatReclaimed(*host.players.back());
        return true;
    }
    std::vector<int> Clocks() const {
        return {gm->whiteMainTime(), gm->whiteReserveTime(), gm->blackMainTime(),
                gm->blackReserveTime()};
    }
    std::vector<int> AwayCountdown() const {
        std::vector<int> seconds;
        for (const RecordedCall& call : host.calls)
            if (call.name == "PlayerAwayObserver")
                seconds.push_back(call.values[1]);
        return seconds;
    }

    log::LogCapture logs;
    ManualClock clock;
    Scheduler scheduler{clock};
    FakeHost host;
    std::unique_ptr<GameManager> gm;
};

TEST_F(GameManagerSeatsTest, EachSideGetsASecretKeyOnceTheColoursAreFixed) {
    Start();
    EXPECT_EQ(host.Count("SeatObserver"), 2u);
    ASSERT_EQ(host.seatKeys.size(), 2u);
    EXPECT_NE(host.seatKeys[1], host.seatKeys[2]);
    for (const auto& [connection, key] : host.seatKeys) {
        EXPECT_EQ(key.size(), 32u);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    }
    EXPECT_EQ(*host.Last("SeatObserver"), (RecordedCall{"SeatObserver", {2, kSeatSeconds}}));
    EXPECT_TRUE(gm->AreSeatsKept());
}

TEST_F(GameManagerSeatsTest, WithoutAGraceTimeNoSeatIsKeptAndALostPlayerLosesAtOnce) {
    Start(0);
    EXPECT_EQ(host.Count("SeatObserver"), 0u);
    EXPECT_FALSE(gm->AreSeatsKept());
    Stop(1);
    ASSERT_TRUE(gm->isGameEnded());
    EXPECT_EQ(*host.Last("GameEnd"),
              (RecordedCall{"GameEnd", {kW, ToNumber(GameEndReason::Disconnect)}}));
}

TEST_F(GameManagerSeatsTest, APlayerWhoLeavesOrIsLostBeforeTheBoardLosesAtOnce) {
    struct Case {
        const char* name;
        bool lost;
        bool startBoard;
    };
    for (const Case& c :
         {Case{"left during the game", false, true}, Case{"lost before the board", true, false}}) {
        SCOPED_TRACE(c.name);
        host = FakeHost{};
        Start(kSeatSeconds, c.startBoard);
        Stop(2, c.lost);
        ASSERT_TRUE(gm->isGameEnded());
        EXPECT_EQ(*host.Last("GameEnd"),
                  (RecordedCall{"GameEnd", {kB, ToNumber(GameEndReason::Disconnect)}}));
    }
}

TEST_F(GameManagerSeatsTest, ALostPlayersClockRunsAndItsSideLosesWhenTheGraceTimeIsOver) {
    Start();
    Stop(1);  // White, to move
    EXPECT_FALSE(gm->isGameEnded());
    EXPECT_TRUE(gm->IsAway(GameColor::White));
    EXPECT_TRUE(logs.Contains("The seat of White is kept for 3 s"));
    const std::vector<int> before = Clocks();
    scheduler.AdvanceBy(clock, 2);
    EXPECT_EQ(Clocks(), (std::vector<int>{before[0] - 2, 60, before[2], 60}))
        << "White's clock runs as usual";
    EXPECT_FALSE(gm->isGameEnded());
    scheduler.AdvanceBy(clock, 1);
    ASSERT_TRUE(gm->isGameEnded());
    EXPECT_EQ(AwayCountdown(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(*host.Last("GameEnd"),
              (RecordedCall{"GameEnd", {kW, ToNumber(GameEndReason::Disconnect)}}));
    EXPECT_TRUE(logs.Contains("The player of White did not come back"));
}

TEST_F(GameManagerSeatsTest, TheCountdownStartsAtTheGraceTimeWhenTheLossFallsBetweenSeconds) {
    Start();
    // At 2.9 s, 2.9 + 3 - 2.9 is a little more than 3 in floating point.
    scheduler.AdvanceBy(clock, 2.9);
    Stop(1);
    scheduler.AdvanceBy(clock, 2.5);
    EXPECT_FALSE(gm->isGameEnded());
    scheduler.AdvanceBy(clock, 0.5);
    EXPECT_TRUE(gm->isGameEnded());
    EXPECT_EQ(AwayCountdown(), (std::vector<int>{3, 2, 1}));
}

TEST_F(GameManagerSeatsTest, TheSeatTakenBackWithItsKeyGetsTheWholeMatch) {
    Start();
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 42});
    gm->MakeServerMove(2, {{6, 7}, {5, 7}, 7});
    gm->MakeServerMove(1, {{1, 3}, {2, 3}, 0});
    gm->OfferDrawServer(2);  // Black's offer, open when White drops
    Stop(1);
    scheduler.AdvanceBy(clock, 1);
    const std::string key = host.seatKeys[1];
    ASSERT_TRUE(Reclaim(3, key));
    EXPECT_FALSE(gm->IsAway(GameColor::Black));
    EXPECT_FALSE(gm->IsAway(GameColor::White));

    // To the returning connection alone: the squads, every move, the clocks and the offer.
    EXPECT_EQ(*host.Last("ResumeMatch"), (RecordedCall{"ResumeMatch", {3}}));
    ASSERT_EQ(host.resumes.size(), 1u);
    const MatchResume& resume = host.resumes[0];
    EXPECT_EQ(resume.whiteSquad, gm->whiteSquad());
    EXPECT_EQ(resume.blackSquad, gm->blackSquad());
    EXPECT_EQ(resume.boardNumbersCount, 8);
    EXPECT_EQ(resume.boardSymbolsCount, 8);
    EXPECT_EQ(resume.moves, (std::vector<BoardMove>{
                                {{1, 0}, {2, 0}, 42}, {{6, 7}, {5, 7}, 7}, {{1, 3}, {2, 3}, 0}}));
    EXPECT_EQ(resume.turnColor, GameColor::Black);
    EXPECT_EQ((std::vector<int>{resume.whiteMainTime, resume.whiteReserveTime, resume.blackMainTime,
                                resume.blackReserveTime}),
              Clocks());
    EXPECT_EQ(resume.drawOfferedBy, GameColor::Black);
    EXPECT_EQ(*host.Last("PlayerBackObserver"), (RecordedCall{"PlayerBackObserver", {kW}}));
    // A new key for the new connection; every player's colour, name and rating again.
    EXPECT_EQ(*host.Last("SeatObserver"), (RecordedCall{"SeatObserver", {3, kSeatSeconds}}));
    EXPECT_NE(host.seatKeys[3], key);
    EXPECT_EQ(host.Count("InitializeInitInfoOnObserver"), 4u);

    // The game goes on with the new connection as White: the grace time ends nothing, and
    // White may accept the draw Black offered before the drop.
    scheduler.AdvanceBy(clock, 5);
    EXPECT_FALSE(gm->isGameEnded());
    gm->MakeServerMove(2, {{6, 6}, {5, 6}, 3});
    gm->GameEnd(3, GameColor::Neither, GameEndReason::Draw, 0);
    ASSERT_TRUE(gm->isGameEnded());
    EXPECT_EQ(*host.Last("GameEnd"), (RecordedCall{"GameEnd", {0, ToNumber(GameEndReason::Draw)}}));
}

TEST_F(GameManagerSeatsTest, ARatedEndWithoutABackendNotesOnceThatNothingIsStored) {
    Start(0);
    Stop(1);
    ASSERT_TRUE(gm->isGameEnded());
    EXPECT_EQ(logs.Count("Results not stored: this server has no backend"), 1u);
    for (const std::string& line : logs.Lines())
        EXPECT_FALSE(line.starts_with("Error: ")) << line;
}

TEST_F(GameManagerSeatsTest, AKeyThatOpensNoSeatIsRefused) {
    Start();
    const std::string white = host.seatKeys[1];
    Stop(1);
    for (const std::string& key : {std::string(), std::string("0123"), std::string(32, 'a'),
                                   white.substr(0, 31) + (white.back() == 'a' ? "b" : "a")}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Reclaim(3, key));
    }
    EXPECT_TRUE(logs.Contains("Refused the seat asked for by connection 3: no seat has that key"));
    EXPECT_TRUE(gm->IsAway(GameColor::White));
    EXPECT_EQ(host.Count("ResumeMatch"), 0u);
    // After the end no key opens a seat.
    scheduler.AdvanceBy(clock, kSeatSeconds);
    ASSERT_TRUE(gm->isGameEnded());
    EXPECT_FALSE(Reclaim(4, white));
    EXPECT_TRUE(logs.Contains("Refused the seat asked for by connection 4: the match has ended"));
}

TEST_F(GameManagerSeatsTest, APlayerComesBackTwiceEachTimeWithItsNewestKey) {
    Start();
    const std::string first = host.seatKeys[2];
    Stop(2);
    ASSERT_TRUE(Reclaim(3, first));
    const std::string second = host.seatKeys[3];
    ASSERT_NE(second, first);
    Stop(3);
    ASSERT_TRUE(Reclaim(4, second));
    EXPECT_FALSE(Reclaim(5, first)) << "the first key went once the second was shown";
    EXPECT_EQ(host.Count("ResumeMatch"), 2u);
    EXPECT_EQ(*host.Last("ResumeMatch"), (RecordedCall{"ResumeMatch", {4}}));
    // Black moves on its newest connection; the old ones are no players of the match.
    gm->MakeServerMove(1, {{1, 0}, {2, 0}, 1});
    gm->MakeServerMove(3, {{6, 0}, {5, 0}, 1});
    EXPECT_EQ(gm->moveNumber(), 1);
    gm->MakeServerMove(4, {{6, 0}, {5, 0}, 1});
    EXPECT_EQ(gm->moveNumber(), 2);
    scheduler.AdvanceBy(clock, 2 * kSeatSeconds);
    EXPECT_FALSE(gm->isGameEnded());
}

TEST_F(GameManagerSeatsTest, AKeyWhoseSuccessorWasLostOnTheWayStillOpensTheSeat) {
    Start();
    const std::string first = host.seatKeys[2];
    Stop(2);
    ASSERT_TRUE(Reclaim(3, first));
    // The connection goes again before the new key reaches the client, which only has the
    // first one: it still takes the seat, and gets yet another key.
    const std::string lost = host.seatKeys[3];
    Stop(3);
    ASSERT_TRUE(Reclaim(4, first));
    const std::string third = host.seatKeys[4];
    EXPECT_NE(third, lost);
    EXPECT_NE(third, first);
    EXPECT_EQ(host.Count("ResumeMatch"), 2u);
    // Once the client shows the newest key, neither older one opens the seat.
    Stop(4);
    ASSERT_TRUE(Reclaim(5, third));
    Stop(5);
    EXPECT_FALSE(Reclaim(6, first));
    EXPECT_FALSE(Reclaim(6, lost));
    EXPECT_TRUE(Reclaim(6, host.seatKeys[5]));
    EXPECT_FALSE(gm->isGameEnded());
}

TEST_F(GameManagerSeatsTest, AConnectionThatStillHoldsTheSeatGoesForTheOneWithTheKey) {
    Start();
    // The server has not noticed that White's connection is gone when White comes back.
    ASSERT_TRUE(Reclaim(3, host.seatKeys[1]));
    EXPECT_FALSE(gm->isGameEnded()) << "the old connection's stop is no defeat";
    EXPECT_FALSE(gm->IsAway(GameColor::White));
    EXPECT_EQ(host.Count("PlayerAwayObserver"), 0u);
    gm->MakeServerMove(3, {{1, 0}, {2, 0}, 1});
    EXPECT_EQ(gm->moveNumber(), 1);
}

TEST_F(GameManagerSeatsTest, BothPlayersAwayAtOnce) {
    // Both come back: the game goes on.
    Start();
    Stop(1);
    Stop(2);
    EXPECT_TRUE(gm->IsAway(GameColor::White));
    EXPECT_TRUE(gm->IsAway(GameColor::Black));
    scheduler.AdvanceBy(clock, 1);
    ASSERT_TRUE(Reclaim(4, host.seatKeys[2]));
    ASSERT_TRUE(Reclaim(3, host.seatKeys[1]));
    scheduler.AdvanceBy(clock, 2 * kSeatSeconds);
    EXPECT_FALSE(gm->isGameEnded());

    // Neither comes back: the side that dropped first loses when its time is over.
    host = FakeHost{};
    Start();
    Stop(2);
    scheduler.AdvanceBy(clock, 1);
    Stop(1);
    scheduler.AdvanceBy(clock, kSeatSeconds);
    ASSERT_TRUE(gm->isGameEnded());
    std::set<int> away;
    for (const RecordedCall& call : host.calls)
        if (call.name == "PlayerAwayObserver")
            away.insert(call.values[0]);
    EXPECT_EQ(away, (std::set<int>{kW, kB})) << "every client hears of both";
    EXPECT_EQ(*host.Last("GameEnd"),
              (RecordedCall{"GameEnd", {kB, ToNumber(GameEndReason::Disconnect)}}));
    EXPECT_EQ(host.Count("GameEnd"), 1u);
}

}  // namespace
}  // namespace chess::test
