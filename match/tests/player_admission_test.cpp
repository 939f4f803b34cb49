// Who a player is on a hosted server: session membership and the stored rating record.
#include <gtest/gtest.h>

#include "match/player_admission.h"
#include "data/progress_text.h"
#include "match/tests/match_fakes.h"
#include "platform/log/log.h"

namespace chess::test {
namespace {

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
        backend.stored["A1"] = {{{"Rate", 1432}, {"Wins", 7}, {"Losses", 3}},
                                WriteProgressText(progress)};
        backend.members["S1/A1"] = true;
    }
    std::optional<std::optional<MatchPlayer>> Run(PlayerAdmission& admission) {
        std::optional<std::optional<MatchPlayer>> result;
        admission.Admit(claimed, [&](std::optional<MatchPlayer> p) { result = std::move(p); });
        for (int i = 0; i < 4; ++i)
            scheduler.RunFrame();
        return result;
    }

    ManualClock clock;
    Scheduler scheduler{clock};
    FakeBackend backend{scheduler};
    MatchPlayer claimed;
    log::LogCapture logs;
};

TEST_F(PlayerAdmissionTest, AMemberIsAdmittedWithTheRecordTheBackendKeeps) {
    PlayerAdmission admission(&backend);
    const auto result = Run(admission);
    ASSERT_TRUE(result && *result);
    const GameEndPlayerInfo& record = (*result)->gameEndPlayerInfo;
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
        const MatchPlayer saved = claimed;
        const auto savedStored = backend.stored;
        c.change(*this);
        logs.Clear();
        PlayerAdmission admission(&backend);
        const auto result = Run(admission);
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
    const auto again = Run(admission);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ((*again)->gameEndPlayerInfo.rate, 1234);
    EXPECT_EQ((*again)->gameEndPlayerInfo.wins, 2);
}

TEST_F(PlayerAdmissionTest, AnInAppServerKeepsTheClientsRecord) {
    PlayerAdmission admission(nullptr);
    const auto result = Run(admission);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->gameEndPlayerInfo, claimed.gameEndPlayerInfo);
}

TEST_F(PlayerAdmissionTest, NoAnswerRunsAfterTheAdmissionIsGone) {
    bool called = false;
    {
        PlayerAdmission admission(&backend);
        admission.Admit(claimed, [&](std::optional<MatchPlayer>) { called = true; });
    }
    for (int i = 0; i < 4; ++i)
        scheduler.RunFrame();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace chess::test
