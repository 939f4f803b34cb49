// Writes from many threads at once, on both databases: on SQLite the writes that queue for the
// write lock commit together, yet each stays its own: a write that fails is undone alone and
// reports its own failure, a statement list is all or none, and every other write is kept.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "backend/store/database.h"
#include "backend/store/tests/test_database.h"

namespace chess::backend {
namespace {

class ConcurrentWritesTest : public ::testing::TestWithParam<std::string> {
  protected:
    test::TestDatabase database_{GetParam(), "chess-writes-", "writes.sqlite"};
};

TEST_P(ConcurrentWritesTest, EachQueuedWriteIsKeptOrUndoneOnItsOwn) {
    constexpr int kThreads = 16;
    constexpr int kWrites = 60;
    const auto db = OpenDatabase(database_.Url(), kThreads);
    db->Acquire()->RunScript("CREATE TABLE items (key TEXT PRIMARY KEY, owner BIGINT NOT NULL)");
    std::atomic<int> conflicts{0};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                auto connection = db->Acquire();
                const std::string key = std::to_string(t) + "-" + std::to_string(i);
                // Every write answers its own row.
                const auto rows = connection->RunWrite(
                    "INSERT INTO items (key, owner) VALUES ($1, $2) RETURNING key", {key, t});
                if (rows.size() != 1 || rows[0].Text(0) != key)
                    ++wrongAnswers;
                // Every fifth thread's lists end in a duplicate: the whole list is undone.
                const bool clash = t % 5 == 0;
                try {
                    connection->RunWrites(
                        {{"INSERT INTO items (key, owner) VALUES ($1, $2)", {key + "-list", t}},
                         {"INSERT INTO items (key, owner) VALUES ($1, $2)",
                          {clash ? key : key + "-more", t}}});
                    if (clash)
                        ++wrongAnswers;
                } catch (const SqlError& error) {
                    if (!clash || !error.IsConflict())
                        ++wrongAnswers;
                    ++conflicts;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
    const int clashing = (kThreads + 4) / 5;
    EXPECT_EQ(conflicts.load(), clashing * kWrites);
    const auto count = db->Acquire()->Run("SELECT COUNT(*) FROM items", {});
    EXPECT_EQ(count[0].Int(0), kThreads * kWrites + (kThreads - clashing) * kWrites * 2);
    const auto lists = db->Acquire()->Run(
        "SELECT COUNT(*) FROM items WHERE key LIKE '%-list' AND owner % 5 = 0", {});
    EXPECT_EQ(lists[0].Int(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, ConcurrentWritesTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace chess::backend
