// A hosted match server reads its balance values from the backend's table export.
#include "match/server_balance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "match/tests/match_fakes.h"
#include "platform/backend/tests/backend_process.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"

namespace chess::test {
namespace {

// Runs the scheduler until `done` (a generous bound, so a broken test ends by itself).
bool RunUntil(Scheduler& scheduler, const std::function<bool()>& done) {
    // The bound is taken from the steady clock, so a change of the system's time can neither cut
    // the wait short nor stretch it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        scheduler.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asking once more makes a timeout return false, which the callers' ASSERT_TRUE turns into a
    // failed test.
    return done();
}

TEST(ServerBalance, TheBackendsTablesReplaceTheShippedValues) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, and dir may
    // be read from it only afterwards.
    char pattern[] = "/tmp/chess-server-balance-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directories(dir / "balance");
    std::ofstream(dir / "balance" / "other_parameters.csv")
        << "Parameter,Value\nPlay switch,1\nMatch server build,default\n"
           "Visual king value,10000\nMax squad power,470\nRate limit,2100\n";
    std::ifstream shipped(std::string(CHESS_SOURCE_DIR) + "/assets/balance/pieces.csv");
    std::string pieces((std::istreambuf_iterator<char>(shipped)), {});
    const size_t queen = pieces.find("Queen,");
    ASSERT_NE(queen, std::string::npos);
    // "Queen," is six characters long, so the search starts in the second column and its comma
    // ends that column; the value is the third. A line "Queen,x,9,y" becomes "Queen,x,77,y".
    const size_t valueStart = pieces.find(',', queen + 6) + 1;
    pieces.replace(valueStart, pieces.find(',', valueStart) - valueStart, "77");
    std::ofstream(dir / "balance" / "pieces.csv") << pieces;

    GameData gameData;
    LoadGameDataOrExit(gameData);
    // If the shipped limit were already 2100, the check after the load would prove nothing.
    ASSERT_NE(gameData.gamePlayParameters.rateLimit, 2100);
    RealClock clock;
    Scheduler scheduler(clock);
    // Empty means no answer yet, which a plain bool could not tell from a failed load.
    std::optional<bool> applied;
    // Declared outside the block because the second load needs the address after the backend has
    // gone.
    std::string url;
    {
        BackendProcess backend({"--balance-dir", (dir / "balance").string()});
        url = backend.Url();
        ServerBalance balance(scheduler, url, gameData);
        balance.Load([&](bool ok) { applied = ok; });
        ASSERT_TRUE(RunUntil(scheduler, [&] { return applied.has_value(); }));
    }
    EXPECT_TRUE(*applied);
    EXPECT_EQ(gameData.gamePlayParameters.rateLimit, 2100);
    EXPECT_EQ(gameData.allPieceTypeParameters.maxSquadPower, 470);
    EXPECT_EQ(gameData.allPieceTypeParameters.piecesParameters.get(PieceType::Queen)->value, 77);

    // A backend that does not answer (it has stopped) leaves the values as they are.
    log::LogCapture logs;
    // Without the reset the next wait would end at once on the first load's answer.
    applied.reset();
    ServerBalance gone(scheduler, url, gameData, 2);
    gone.Load([&](bool ok) { applied = ok; });
    ASSERT_TRUE(RunUntil(scheduler, [&] { return applied.has_value(); }));
    EXPECT_FALSE(*applied);
    EXPECT_EQ(gameData.gamePlayParameters.rateLimit, 2100);
    EXPECT_TRUE(
        logs.Contains("Error: the other-parameters table was not read from the backend; "
                      "the values so far hold"));
    // The error_code overload does not throw on a file system error, so a failed clean-up cannot
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace chess::test
