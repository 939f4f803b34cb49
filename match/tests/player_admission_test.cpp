// Who a player is on a hosted server: session membership, the stored rating record and the
// stored squad.
#include <gtest/gtest.h>

#include "ai/squad.h"
#include "data/progress_text.h"
#include "match/player.h"
#include "match/player_admission.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"

namespace chess::test {
namespace {

// Claimed is what the client announces and backend holds what the server should believe. Their
// numbers differ on purpose, so a result shows which source it came from. The members are public
// because the case tables reach them through a PlayerAdmissionTest reference, which protected
// access would not allow from a test's derived class.
class PlayerAdmissionTest : public ::testing::Test {
  public:
    PlayerAdmissionTest() {
        claimed.connection = 4;
        claimed.sessionID = "S1";
        claimed.gameEndPlayerInfo.backendID = "A1";
        claimed.gameEndPlayerInfo.rate = 2999;  // what the client claims
        claimed.gameEndPlayerInfo.wins = 500;
        ProgressData progress;
        progress.battlePassPoints = 33;
        progress.extraRatingInfo = {120.5, 0.0599};
        progress.multiplier.multiplier = 2;
        // Statistics, progress text, squad and stock, in that order. The last two stay empty here,
        // which the tests that pass no balance data accept.
        backend.stored["A1"] = {{{"Rate", 1432}, {"Wins", 7}, {"Losses", 3}},
                                WriteProgressText(progress),
                                std::nullopt,
                                std::nullopt};
        backend.members["S1/A1"] = true;
    }
    // The outer optional is empty if no answer came at all; the inner one is empty if the player
    // was refused. The fake backend answers through the scheduler, so a few frames must run before
    // the result is there.
    std::optional<std::optional<MatchPlayer>> Run(PlayerAdmission& admission) {
        std::optional<std::optional<MatchPlayer>> result;
        admission.Admit(claimed, [&](std::optional<MatchPlayer> p) { result = std::move(p); });
        for (int i = 0; i < 4; ++i)
            scheduler.RunFrame();
        return result;
    }

    ManualClock clock;
    // Clock, scheduler and backend each refer to the one before, so their order here matters.
    Scheduler scheduler{clock};
    FakeBackend backend{scheduler};
    MatchPlayer claimed;
    log::LogCapture logs;
};

TEST_F(PlayerAdmissionTest, AMemberIsAdmittedWithTheRecordTheBackendKeeps) {
    PlayerAdmission admission(&backend);
    const auto result = Run(admission);
    // The first test asks for an answer, the second for an admitted player.
    ASSERT_TRUE(result && *result);
    const GameEndPlayerInfo& record = (*result)->gameEndPlayerInfo;
    // The stored 1432 replaces the claimed 2999, as the stored 7 wins replace the claimed 500.
    // Only the identity and the connection come through from the client.
    EXPECT_EQ(record.rate, 1432);
    EXPECT_EQ(record.wins, 7);
    EXPECT_EQ(record.losses, 3);
    EXPECT_EQ(record.battlePassPoints, 33);
    EXPECT_EQ(record.extraRatingInfo, (ExtraRatingInfo{120.5, 0.0599}));
    EXPECT_EQ(record.multiplier.multiplier, 2);
    EXPECT_EQ(record.backendID, "A1");
    EXPECT_EQ((*result)->connection, 4u);
}

TEST_F(PlayerAdmissionTest, StrangersUnreadableRecordsAndBackendErrorsAreRefused) {
    struct Case {
        std::function<void(PlayerAdmissionTest&)> change;
        std::string line;
    };
    // A progress text with a value of the wrong type is treated like a missing one. When the
    // backend fails, the player is refused and the client's claims are not used in its place.
    const std::vector<Case> cases = {
        {[](auto& t) { t.backend.members["S1/A1"] = false; },
         "Refused the player of connection 4: account A1 is not a member of session S1"},
        {[](auto& t) { t.claimed.gameEndPlayerInfo.backendID.reset(); },
         "Refused the player of connection 4: no account id or session id"},
        {[](auto& t) { t.claimed.sessionID.reset(); },
         "Refused the player of connection 4: no account id or session id"},
        {[](auto& t) { t.backend.stored["A1"].progressData = "{\"battlePassPoints\":true}"; },
         "Refused the player of connection 4: account A1 has no stored rating record"},
        {[](auto& t) { t.backend.stored["A1"].progressData.reset(); },
         "Refused the player of connection 4: account A1 has no stored rating record"},
        {[](auto& t) { t.backend.fail = true; },
         "Refused the player of connection 4: the backend could not confirm the account"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so each starts from the same state: the claim and the
        // stored data are copied here and put back below, together with the membership and the
        // failure flag.
        const MatchPlayer saved = claimed;
        const auto savedStored = backend.stored;
        c.change(*this);
        // Some cases expect the same line, so one left from the case before would hide a missing
        // message.
        logs.Clear();
        PlayerAdmission admission(&backend);
        const auto result = Run(admission);
        // A refusal must still call back; silence would leave the caller waiting.
        ASSERT_TRUE(result) << c.line;
        EXPECT_FALSE(*result) << c.line;
        EXPECT_TRUE(logs.Contains(c.line)) << c.line;
        claimed = saved;
        backend.stored = savedStored;
        backend.members["S1/A1"] = true;
        backend.fail = false;
    }
}

TEST_F(PlayerAdmissionTest, AnAccountThatStoredNothingYetCountsAsANewPlayer) {
    backend.stored["A1"] = {};
    NewPlayerRecord newPlayer;
    newPlayer.rate = 1000;
    newPlayer.progressData.extraRatingInfo = {350, 0.06};
    // With a new-player record given, missing stored data no longer refuses the account but is
    // filled from that record.
    PlayerAdmission admission(&backend, newPlayer);
    const auto result = Run(admission);
    ASSERT_TRUE(result && *result);
    const GameEndPlayerInfo& record = (*result)->gameEndPlayerInfo;
    EXPECT_EQ(record.rate, 1000);
    EXPECT_EQ(record.wins, 0);
    EXPECT_EQ(record.extraRatingInfo, (ExtraRatingInfo{350, 0.06}));
    EXPECT_EQ(record.backendID, "A1");

    // Stored statistics still win over the new-player values.
    backend.stored["A1"].statistics = {{"Rate", 1234}, {"Wins", 2}};
    // The same admission answers a second time and reads the backend again, so the changed
    // statistics show. The progress is still missing, which does not stop the stored rate of 1234
    // from being used.
    const auto again = Run(admission);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ((*again)->gameEndPlayerInfo.rate, 1234);
    EXPECT_EQ((*again)->gameEndPlayerInfo.wins, 2);
}

TEST_F(PlayerAdmissionTest, AnInAppServerKeepsTheClientsRecord) {
    // Without a backend there is nothing to compare with, so even the claimed rate of 2999 stands.
    PlayerAdmission admission(nullptr);
    const auto result = Run(admission);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->gameEndPlayerInfo, claimed.gameEndPlayerInfo);
}

// {"PieceTypeAmount": {...}} of the counts, as the app stores it.
std::string PiecesText(const std::vector<std::pair<PieceType, int>>& counts) {
    // An ordered object keeps the kinds in the given order. Counts of 0 are written as well, so
    // the reader has to cope with them.
    nlohmann::ordered_json amount = nlohmann::ordered_json::object();
    for (const auto& [kind, count] : counts)
        amount[std::string(ToName(kind))] = count;
    return nlohmann::ordered_json{{"PieceTypeAmount", amount}}.dump();
}

TEST_F(PlayerAdmissionTest, OnAHostedServerTheSquadIsTheStoredOneAndKeepsTheRules) {
    using P = PieceType;
    const GameData& balance = TestGameData();
    // 1 + 0 + 1 + 2 + 2 + 2 makes the 8 pieces a squad must have. The stock below adds three
    // Spies, which gives the 11 entries expected later.
    const std::vector<std::pair<PieceType, int>> squad = {
        {P::King, 1}, {P::Pawn, 0}, {P::Queen, 1}, {P::Rook, 2}, {P::Bishop, 2}, {P::Knight, 2}};
    auto stock = squad;
    stock.push_back({P::Spy, 3});
    backend.stored["A1"].piecesInSquad = PiecesText(squad);
    backend.stored["A1"].piecesInStock = PiecesText(stock);
    // The stored counts in another order: the comparison must ignore the order but the result must
    // keep it.
    claimed.squad = {P::Knight, P::Rook,   P::Bishop, P::King,
                     P::Queen,  P::Bishop, P::Rook,   P::Knight};
    // False on purpose, like the power and the rate limit below. The server must replace all three
    // with its own values.
    claimed.stock = {P::Queen, P::Queen, P::Queen};
    claimed.squadPower = 1;
    claimed.rateLimit = 99999;
    {
        // Passing the balance data turns on the squad checks, which the tests above leave out.
        PlayerAdmission admission(&backend, std::nullopt, &balance);
        const auto result = Run(admission);
        ASSERT_TRUE(result && *result) << ::testing::PrintToString(logs.Lines());
        const MatchPlayer& admitted = **result;
        EXPECT_EQ(admitted.squad, claimed.squad) << "the order the client shuffled is kept";
        EXPECT_EQ(admitted.stock.size(), 11u) << "the stored stock";
        EXPECT_EQ(std::count(admitted.stock.begin(), admitted.stock.end(), P::Spy), 3);
        // Worked out again from the server's piece values, not the claimed 1.
        EXPECT_EQ(admitted.squadPower, SquadPower(balance.allPieceTypeParameters, claimed.squad));
        EXPECT_EQ(admitted.rateLimit, balance.gamePlayParameters.rateLimit);
    }

    // Read from the balance data, so that the expected power below follows a change in the Queen's
    // value.
    const int queen = balance.allPieceTypeParameters.piecesParameters.get(P::Queen)->value;
    const int strongQueens = balance.allPieceTypeParameters.maxSquadPower / queen;
    ASSERT_LE(strongQueens, 7) << "seven Queens must be too strong for this case";
    struct Case {
        std::function<void(PlayerAdmissionTest&)> change;
        std::string reason;
    };
    // The first two cases change only the claim. The later ones that break a squad rule keep claim
    // and stored squad equal, since a difference would be refused first and the rule would not be
    // reached.
    const std::vector<Case> cases = {
        {[](auto& t) { t.claimed.squad[0] = P::Queen; },
         "the announced squad is not the stored one"},
        {[](auto& t) { t.claimed.squad.pop_back(); }, "the announced squad is not the stored one"},
        {[&](auto& t) {
             // 2 + 2 + 2 + 2 is still 8 pieces, so the count is right. The stock holds a single
             // King, yet the expected reason is the King rule, so that one is reported before the
             // stock is compared.
             t.backend.stored["A1"].piecesInSquad =
                 PiecesText({{P::King, 2}, {P::Rook, 2}, {P::Bishop, 2}, {P::Knight, 2}});
             t.claimed.squad = {P::King,   P::King,   P::Rook,   P::Rook,
                                P::Bishop, P::Bishop, P::Knight, P::Knight};
         },
         "the squad must hold exactly one King"},
        {[&](auto& t) {
             // Rook, Bishop and Knight are all missing from this stock, but the message names just
             // one kind.
             t.backend.stored["A1"].piecesInStock = PiecesText({{P::King, 1}, {P::Queen, 1}});
         },
         "the squad holds more Rook than the stock"},
        {[&](auto& t) {
             // 1 + 2 + 2 + 2 gives 7 pieces, and the unchanged stock covers them, so the count is
             // the one rule broken.
             t.backend.stored["A1"].piecesInSquad =
                 PiecesText({{P::King, 1}, {P::Rook, 2}, {P::Bishop, 2}, {P::Knight, 2}});
             t.claimed.squad = {P::King,   P::Rook,   P::Rook,  P::Bishop,
                                P::Bishop, P::Knight, P::Knight};
         },
         "the squad holds 7 pieces, not 8"},
        {[&](auto& t) {
             t.backend.stored["A1"].piecesInSquad = PiecesText({{P::King, 1}, {P::Queen, 7}});
             // The stock has to hold seven Queens too, or the stock rule would refuse the squad
             // before its power is judged.
             t.backend.stored["A1"].piecesInStock = PiecesText({{P::King, 1}, {P::Queen, 7}});
             t.claimed.squad = {P::King,  P::Queen, P::Queen, P::Queen,
                                P::Queen, P::Queen, P::Queen, P::Queen};
         },
         "the squad's power " + std::to_string(7 * queen + 80) + " is above maxSquadPower " +
             std::to_string(balance.allPieceTypeParameters.maxSquadPower)},
        {[](auto& t) {
             // One unknown kind makes the whole text unreadable; it is not skipped.
             t.backend.stored["A1"].piecesInSquad = "{\"PieceTypeAmount\":{\"Wizard\":1}}";
         },
         "no readable stored squad and stock"},
        {[](auto& t) { t.backend.stored["A1"].piecesInStock.reset(); },
         "no readable stored squad and stock"},
    };
    for (const Case& c : cases) {
        const MatchPlayer saved = claimed;
        // These cases touch neither the membership nor the failure flag, so the claim and the
        // stored data are enough to restore.
        const auto savedStored = backend.stored;
        c.change(*this);
        logs.Clear();
        PlayerAdmission admission(&backend, std::nullopt, &balance);
        const auto result = Run(admission);
        ASSERT_TRUE(result) << c.reason;
        EXPECT_FALSE(*result) << c.reason;
        EXPECT_TRUE(logs.Contains("Refused the player of connection 4: account A1: " + c.reason))
            << ::testing::PrintToString(logs.Lines());
        claimed = saved;
        backend.stored = savedStored;
    }
}

TEST_F(PlayerAdmissionTest, AnAccountThatStoredNoSquadPlaysTheNewPlayersSquad) {
    const GameData& balance = TestGameData();
    backend.stored["A1"] = {};
    // Squad and stock are part of the new-player record here, so an account without stored data
    // still has something to be checked against.
    const NewPlayerRecord newPlayer{balance.newPlayerProgressData, balance.startRate,
                                    balance.newPlayerSquad, balance.newPlayerStock};
    claimed.squad = Player::SquadAsList(balance.newPlayerSquad);
    PlayerAdmission admission(&backend, newPlayer, &balance);
    const auto result = Run(admission);
    ASSERT_TRUE(result && *result) << ::testing::PrintToString(logs.Lines());
    // The claim left its stock empty; the admitted player gets the new player's stock from the
    // server.
    EXPECT_EQ((*result)->stock, Player::SquadAsList(balance.newPlayerStock));

    // One exchanged piece is enough for a refusal, so a new account cannot choose its own squad.
    claimed.squad.back() = PieceType::Queen;
    const auto refused = Run(admission);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
}

TEST_F(PlayerAdmissionTest, NoAnswerRunsAfterTheAdmissionIsGone) {
    bool called = false;
    {
        PlayerAdmission admission(&backend);
        // The question is now pending, and the admission is destroyed before a frame has run.
        admission.Admit(claimed, [&](std::optional<MatchPlayer>) { called = true; });
    }
    // As many frames as Run gives an answer, so the backend's reply has its chance to arrive and
    // must find that nobody is asking any more.
    for (int i = 0; i < 4; ++i)
        scheduler.RunFrame();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace chess::test
